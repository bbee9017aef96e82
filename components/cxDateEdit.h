#pragma once
// TcxDateEdit: a date edit with masked input in the short date format and a
// drop-down calendar. Input components layer. An empty edit shows only the
// mask, "  /  /    ", and has no date.

#include <QDate>
#include <QLineEdit>

class QToolButton;

class TcxDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TcxDateEdit(QWidget *parent = nullptr);

    // The date shown; an invalid QDate when the edit is empty or holds no valid date.
    QDate Date() const;
    void setDate(const QDate &d);  // an invalid date empties the edit
    void Clear() { setDate(QDate()); }
    // The text as shown, mask blanks included ("  /  /    " when empty).
    QString Text() const { return displayText(); }
    bool isEmptyDate() const;
    // False when the edit is shown and holds an impossible or partly typed
    // date: the user is told at once and the focus goes back to the edit.
    // An empty or hidden edit passes.
    bool checkDate();

    static QString emptyMask();

signals:
    void dateChanged(const QDate &d);

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void showCalendar();
    bool holdsBadDate() const;
    void warnWhenSettled();
    void warnBadDate();
    QToolButton *m_button;
    // A warning on leaving the edit waits for the event loop; a check that
    // warns first makes it unnecessary.
    bool m_warningPending = false;
};
