#include "cxDateEdit.h"

#include "data/format_settings.h"
#include "framework/ui_services.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

namespace {

QString maskText()
{
    const QChar sep = data::formatSettings().dateSeparator;
    return QStringLiteral("99") + sep + QStringLiteral("99") + sep + QStringLiteral("9999; ");
}

} // namespace

TcxDateEdit::TcxDateEdit(QWidget *parent) : QLineEdit(parent), m_button(new QToolButton(this))
{
    setInputMask(maskText());
    m_button->setObjectName(QStringLiteral("DropDownButton"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(QStringLiteral("Calendário"));
    connect(m_button, &QToolButton::clicked, this, &TcxDateEdit::showCalendar);
    connect(this, &QLineEdit::textChanged, this, [this] { emit dateChanged(Date()); });
    setTextMargins(0, 0, 18, 0);
}

QString TcxDateEdit::emptyMask()
{
    const QChar sep = data::formatSettings().dateSeparator;
    return QStringLiteral("  ") + sep + QStringLiteral("  ") + sep + QStringLiteral("    ");
}

bool TcxDateEdit::isEmptyDate() const
{
    return displayText() == emptyMask();
}

QDate TcxDateEdit::Date() const
{
    const QString t = displayText();
    if (t.contains(u' ')) return QDate();
    return data::parseShortDate(t);
}

void TcxDateEdit::setDate(const QDate &d)
{
    if (!d.isValid()) {
        setText(QString());
        return;
    }
    setText(data::formatDate(d));
}

void TcxDateEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // The calendar or another window taking the keyboard for a while is no
    // leaving: the user may be about to pick the date.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    // A partly typed or impossible date (31/02) is not kept as if it were a
    // date: the user is told and goes back to the edit.
    if (!holdsBadDate()) return;
    m_warningPending = true;
    QTimer::singleShot(0, this, &TcxDateEdit::warnWhenSettled);
}

void TcxDateEdit::warnWhenSettled()
{
    if (!m_warningPending) return;
    // The click that took the focus away may hide the edit (another option
    // chosen): wait for the button to come up before judging.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        QTimer::singleShot(20, this, &TcxDateEdit::warnWhenSettled);
        return;
    }
    m_warningPending = false;
    if (holdsBadDate()) warnBadDate();
}

bool TcxDateEdit::holdsBadDate() const
{
    return isVisible() && !isEmptyDate() && !Date().isValid();
}

void TcxDateEdit::warnBadDate()
{
    framework::showMessage(QStringLiteral("'%1' não é uma data válida.").arg(displayText()), framework::MessageIcon::Warning);
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

bool TcxDateEdit::checkDate()
{
    m_warningPending = false;
    if (!holdsBadDate()) return true;
    warnBadDate();
    return false;
}

void TcxDateEdit::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    const int w = 16;
    m_button->setGeometry(width() - w - 2, 2, w, height() - 4);
}

void TcxDateEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TcxDateEdit::showCalendar()
{
    QMenu popup(this);
    auto *calendar = new QCalendarWidget(&popup);
    calendar->setObjectName(QStringLiteral("Calendar"));
    // Month and day names in the user's language, Portuguese where the
    // process has no regional settings, as every date of the module.
    calendar->setLocale(data::userLocale());
    calendar->setSelectedDate(Date().isValid() ? Date() : QDate::currentDate());
    auto *action = new QWidgetAction(&popup);
    action->setDefaultWidget(calendar);
    popup.addAction(action);
    connect(calendar, &QCalendarWidget::clicked, &popup, [this, &popup](const QDate &d) {
        setDate(d);
        popup.close();
    });
    popup.exec(mapToGlobal(QPoint(0, height())));
}
