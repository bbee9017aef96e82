#pragma once
// TcxRadioGroup: a framed group of option buttons laid out in columns, exactly
// one of them selected. Input components layer.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class TcxRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TcxRadioGroup(QWidget *parent = nullptr);

    void setItems(const QStringList &captions, int columns);
    int ItemIndex() const;
    void setItemIndex(int index);
    QRadioButton *button(int index) const;
    int count() const;

signals:
    // A click on one of the buttons (also when it was already selected).
    void clicked(int index);

private:
    QButtonGroup *m_group;
};
