/*
 * Ties a line edit to one field of a data set. The data source supplies the data set, whose
 * signals make loadField show the current row's value. Typed text goes back only through
 * UpdateRecord, which DoExit calls when the focus truly leaves the box; textToValue converts it
 * and throws when it does not fit the field's type.
 */
#include "DBEdit.h"

#include "data/error.h"
#include "data/format_settings.h"
#include "framework/ui_services.h"

#include <QFocusEvent>
#include <QLocale>
#include <QScopeGuard>

#include <stdexcept>

namespace {

[[noreturn]] void invalid(const QString &message) { throw data::InputError(message); }

// The field value a typed text stands for; an empty text is NULL.
QVariant textToValue(const data::Field &field, const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty()) return QVariant();
    const data::FieldType type = field.dataType();
    if (data::isIntegerType(type)) {
        bool ok = false;
        const qlonglong v = s.toLongLong(&ok);
        if (!ok) invalid(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
        return v;
    }
    if (data::isNumericType(type)) {
        bool ok = false;
        const double v = data::strToFloat(s, &ok);
        if (!ok) invalid(QStringLiteral("'%1' não é um valor numérico válido").arg(text));
        return v;
    }
    if (data::isDateType(type)) {
        const QStringList parts = s.split(u' ', Qt::SkipEmptyParts);
        // 05/03/2024 14:30 splits into two parts; the time is tried with seconds, then without. A
        // date alone means midnight, and a third part is refused.
        const QDate d = data::parseShortDate(parts.value(0));
        QTime t(0, 0);
        if (parts.size() == 2) {
            const QString sepTime = QString(data::formatSettings().timeSeparator);
            t = QTime::fromString(parts[1], QStringLiteral("H%1m%1s").arg(sepTime));
            if (!t.isValid()) t = QTime::fromString(parts[1], QStringLiteral("H%1m").arg(sepTime));
        }
        if (!d.isValid() || !t.isValid() || parts.size() > 2)
            invalid(QStringLiteral("'%1' não é uma data válida").arg(text));
        return data::naiveDateTime(d, t);
    }
    // Plain text keeps its outer spaces; trimming only decides whether it is empty.
    return text;
}

} // namespace

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent) {}

void TDBEdit::setDataSource(data::DataSource *source)
{
    // Without this, a replaced source could still trigger attach.
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) connect(m_source, &data::DataSource::dataSetChanged, this, &TDBEdit::attach);
    attach();
}

void TDBEdit::setDataField(const QString &name)
{
    m_dataField = name;
    loadField();
}

void TDBEdit::attach()
{
    if (m_dataSet) disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = m_source ? m_source->dataSet() : nullptr;
    if (m_dataSet) {
        for (auto signal : {&data::DataSet::afterOpen, &data::DataSet::afterClose, &data::DataSet::currentChanged,
                            &data::DataSet::rowsReset})
            connect(m_dataSet, signal, this, &TDBEdit::loadField);
        // Changes in rows other than the current one do not concern the box.
        connect(m_dataSet, &data::DataSet::valueChanged, this, [this](int row) {
            if (m_dataSet && row == m_dataSet->recNo()) loadField();
        });
    }
    loadField();
}

data::Field *TDBEdit::Field() const
{
    if (!m_dataSet || !m_dataSet->active() || m_dataField.isEmpty()) return nullptr;
    return m_dataSet->findField(m_dataField);
}

void TDBEdit::loadField()
{
    const data::Field *f = Field();
    // setText also clears the modified flag, so a loaded value is not written back by
    // UpdateRecord.
    setText(f ? f->displayText() : QString());
}

void TDBEdit::UpdateRecord()
{
    if (!isModified()) return;
    data::Field *f = Field();
    if (!f) return;
    // Converted before edit(), so a refused text leaves the data set in its present state.
    const QVariant v = textToValue(*f, text());
    if (m_dataSet->state() == data::DataSet::State::Browse) m_dataSet->edit();
    f->setValue(v);
    setModified(false);
}

void TDBEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    const bool returning = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
    // Coming back from another window or a popup is not a new entry.
    if (m_entered && returning) return;
    m_entered = true;
    framework::runHandler([this] { emit entered(); });
}

void TDBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // The window or a popup taking the keyboard for a while is no leaving.
    if (!m_entered || e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    // Cleared before DoExit, so a refocus after a refused value counts as a new entry and emits
    // entered again.
    m_entered = false;
    framework::runHandler([this] { DoExit(); });
}

void TDBEdit::DoExit()
{
    // A value the field refuses keeps the user in the box.
    auto refocus = qScopeGuard([this] {
        selectAll();
        setFocus(Qt::OtherFocusReason);
    });
    UpdateRecord();
    // Reached only if UpdateRecord did not throw; otherwise the guard selects the text, takes the
    // focus back and exited is not emitted.
    refocus.dismiss();
    emit exited();
}
