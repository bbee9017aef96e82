#pragma once
// TDBEdit: a single-line edit tied to one field of a data source's data set.
// Components layer. It shows the field of the current row and, when the user
// leaves it after changing the text, writes the text into the field, putting
// the data set into edit state when it is browsing.

#include "data/client_dataset.h"

#include <QLineEdit>
#include <QPointer>

class TDBEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)

public:
    explicit TDBEdit(QWidget *parent = nullptr);

    data::DataSource *DataSource() const { return m_source; }
    void setDataSource(data::DataSource *source);
    QString DataField() const { return m_dataField; }
    void setDataField(const QString &name);
    // The bound field of the open data set; nullptr when there is none.
    data::Field *Field() const;

    // Writes a changed text into the field. A text the field cannot take
    // (a number or date that is none) raises an error and changes nothing.
    void UpdateRecord();

signals:
    // The edit was entered / left (after its leaving step).
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    // The leaving step: the text goes into the field; on an error the focus
    // comes back with the text selected and the error goes on to the caller.
    virtual void DoExit();

private:
    void attach();
    void loadField();

    QPointer<data::DataSource> m_source;
    QPointer<data::DataSet> m_dataSet;
    QString m_dataField;
    bool m_entered = false;
};
