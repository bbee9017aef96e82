/*
 * Gives a code field a lookup button and fills in the description that belongs to the code. A
 * click, or F3 in the field, opens the search dialog on the configured SQL, stores the chosen
 * value in the return edit and reads the description from the dialog's rows. Leaving a non-empty
 * field queries the database for the typed code instead. PesquisaBanco picks between the two:
 * Click() sets it false just before ValidaRetorno(), and dataSetLookup() sets it back. OnParam
 * runs before SubstituiParametros(), which turns the parameter values of that moment into binds.
 */
#include "lmPesquisa.h"

#include "components/C_PesquisaGlobal_lm.h"
#include "components/DBEdit.h"
#include "components/edit_events.h"
#include "components/lmDBEdit.h"
#include "components/search_statement.h"
#include "data/client_dataset.h"
#include "data/connection.h"
#include "data/error.h"
#include "data/format_settings.h"
#include "data/query.h"
#include "framework/house_style.h"
#include "framework/ui_services.h"

#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>

#include <cmath>
#include <stdexcept>
#include <typeinfo>

namespace {

// The button's glyph: a magnifying glass over a list, drawn for the button's
// icon size.
QIcon lookupGlyph()
{
    return framework::drawnIcon(16, [](QPainter &p) {
        // the list
        p.setPen(QPen(QColor(96, 96, 96), 1));
        // Three lines, at y = 3, 6 and 9; the half pixel centres the 1-wide pen on a pixel row.
        for (int y = 3; y <= 9; y += 3) p.drawLine(QPointF(1.5, y + 0.5), QPointF(7.5, y + 0.5));
        // the lens
        p.setPen(QPen(framework::kNavy, 1.6));
        p.setBrush(QColor(190, 220, 255));
        p.drawEllipse(QRectF(6.5, 4.5, 6, 6));
        // the handle
        p.setPen(QPen(QColor(120, 70, 20), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11.5, 10.5), QPointF(14.5, 13.5));
    });
}

// Blanks and control characters off both ends.
QString trimControls(const QString &s)
{
    // Text made up only of blanks comes out empty: b runs up to e and the second loop stops at
    // once.
    int b = 0, e = int(s.size());
    while (b < e && s[b].unicode() <= u' ') ++b;
    while (e > b && s[e - 1].unicode() <= u' ') --e;
    return s.mid(b, e - b);
}

bool endsName(QChar c) { return c == u'\r' || c == u' ' || c == u')' || c == u','; }

// A value as the code field shows it.
QString valueText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double) return data::floatToStr(v.toDouble());
    if (v.typeId() == QMetaType::QDateTime) return data::dateTimeToStr(v.toDateTime());
    return v.toString();
}

bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

} // namespace

// ---------------------------------------------------------------- TLumora

TLumora::TLumora(TlmPesquisa *AOwner)
    : QObject(nullptr), FAOwner(AOwner), FOwnParams(std::make_unique<data::Params>()), FParametro(FOwnParams.get())
{
    setObjectName(QStringLiteral("LumoraOptions"));
}

TLumora::~TLumora()
{
    delete FClientDataSet.data();
}

void TLumora::Assign(const QObject *Source)
{
    if (auto *other = qobject_cast<const TLumora *>(Source)) {
        // Goes through the setter, not a plain copy, so that the parameter list is rebuilt from
        // the new text. The return edit, the result columns, the width and the not-found message
        // keep their own values.
        setSQL(other->FSql);
        FConexao = other->FConexao;
        FDefault = other->FDefault;
        FPacketRecords = other->FPacketRecords;
        FDescricao = other->FDescricao;
        FOperador = other->FOperador;
        return;
    }
    const QString from = Source ? QString::fromLatin1(Source->metaObject()->className()) : QStringLiteral("nil");
    throw data::InputError(
        QStringLiteral("Não é possível atribuir %1 a %2").arg(from, QString::fromLatin1(metaObject()->className())));
}

void TLumora::setActive(bool Value)
{
    FActive = false;  // reads False again, whatever the test below does
    if (!Value) return;
    // A trial run of the SQL: the rows are not used, and the success message is reached only when
    // open() returns without an error.
    data::Query q(FConexao);
    q.setSql(FSql);
    q.open();
    framework::showMessage(QStringLiteral("SQL Executado com Sucesso !"), framework::MessageIcon::Information);
}

void TLumora::setReturn(QLineEdit *Value)
{
    // Hooking the same edit again would keep our own hook as the form's handler, and the hook
    // would then call itself without end.
    if (Value == FRetornoObject) return;
    FRetorno = Value;
    FRetornoObject = Value;
    if (!Value) return;
    // The form's own handlers are kept and called from the hooks.
    components::EditEvents *events = components::EditEvents::of(Value);
    FOnkeyDown = events->OnKeyDown;
    FOnExit = events->OnExit;
    // The slots belong to the edit and can outlive this object, so the hooks check a guarded
    // pointer before each call.
    QPointer<TLumora> self(this);
    events->OnKeyDown = [self](QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) {
        if (self) self->RetornoKeyDown(Sender, Key, Shift);
    };
    events->OnExit = framework::NotifyEvent([self](QObject *Sender) {
        if (self) self->RetornoExit(Sender);
    });
    QObject::connect(Value, &QObject::destroyed, FAOwner,
                     [owner = FAOwner](QObject *gone) { owner->Notification(gone, TlmPesquisa::opRemove); });
}

void TLumora::setSQL(const QStringList &Value)
{
    FSql = Value;
    // Emptied first because CriaParametros() only adds; the old statement's parameters would
    // otherwise stay in the list.
    FParametro->clear();
    CriaParametros();
    FActive = false;
}

QStringList TLumora::StoredProperties() const
{
    QStringList out;
    if (FActive != true) out << QStringLiteral("Active");
    out << QStringLiteral("PacketRecords");
    if (FConexao) out << QStringLiteral("Connection");
    if (!FMsgNotFound.isEmpty()) out << QStringLiteral("MsgNotFound");
    if (FRetorno) out << QStringLiteral("Return");
    if (!FSql.isEmpty()) out << QStringLiteral("SQL");
    if (FResult != 0) out << QStringLiteral("Result");
    if (FDefault != 1) out << QStringLiteral("Default");
    if (FOperador != Contendo) out << QStringLiteral("Operator");
    if (FDescricao) out << QStringLiteral("Description");
    if (FResultDesc != 0) out << QStringLiteral("ResultDesc");
    if (FFrmWidth != 468) out << QStringLiteral("Width");
    if (!FParametro->isEmpty()) out << QStringLiteral("Params");
    return out;
}

QString TLumora::SQLText() const
{
    QString text;
    for (const QString &line : FSql) text += line + QStringLiteral("\r\n");
    return text;
}

// Collects the parameter names by scanning for colons. In "WHERE ID = :COD AND" the name runs from
// after the colon to the next blank and gives COD. A name also ends at a comma, a closing
// parenthesis or the carriage return that SQLText() puts after each line.
void TLumora::CriaParametros()
{
    const QString text = SQLText();
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        if (text[i] != u':') continue;
        int j = i + 1;
        while (j < n && !endsName(text[j])) ++j;
        data::Param &p = FParametro->add(trimControls(text.mid(i + 1, j - i - 1)));
        p.setDirection(data::ParamDirection::Input);
        i = j - 1;  // a colon inside the name just read starts no marker
    }
}

// Replaces the markers of number and string parameters with generated names and returns the text
// with its matching binds; FSql itself stays untouched. Each parameter replaces one marker, the
// first one found regardless of case. Parameters of other types, and those with no marker left in
// the text, are passed over.
TLumora::Statement TLumora::SubstituiParametros() const
{
    Statement st{SQLText(), {}};
    int count = 0;
    for (const data::Param &p : *FParametro) {
        const data::FieldType type = p.dataType();
        const bool number = type == data::ftSmallint || type == data::ftInteger || type == data::ftFloat ||
                            type == data::ftFMTBcd;
        if (!number && type != data::ftString) continue;
        const QString marker = u':' + p.name();
        const int at = int(st.Text.indexOf(marker, 0, Qt::CaseInsensitive));
        if (at < 0) continue;
        // The counter rises only for a marker really replaced, so the first gets LM_PARAM_1 as its
        // base name whatever was skipped before it.
        const QString name = components::unusedParamName(QStringLiteral("LM_PARAM_%1").arg(++count), st.Text);
        st.Text.replace(at, marker.size(), u':' + name);
        data::Param &bound = st.Binds.add(name, number ? data::ftLargeint : data::ftString);
        if (p.isNull()) bound.clear();
        else if (number) bound.setValue(qint64(std::nearbyint(p.value().toDouble())));  // rounds half to even
        else bound.setValue(p.value().toString());
    }
    return st;
}

void TLumora::ValidaRetorno()
{
    if (PesquisaBanco) databaseLookup();
    else dataSetLookup();
}

void TLumora::databaseLookup()
{
    // Lets the form refresh the parameter values; it has to come before the substitution, which
    // reads them.
    FAOwner->Param();
    const Statement st = SubstituiParametros();
    const QString select = QStringLiteral("SELECT * FROM (") + st.Text + u')';
    auto query = std::make_unique<data::Query>(FConexao);
    query->setObjectName(QStringLiteral("Query"));
    Query = query.get();
    // Clears the member on every way out, exceptions included. Declared after the query, it runs
    // before the query is destroyed, so Query never points to a dead object.
    const auto forget = qScopeGuard([this] { Query = nullptr; });

    // ROWNUM = 0 matches no row: this first run only tells the name and type of the result column,
    // which the real search needs for its condition and its typed value. FResult counts from 1,
    // field() from 0.
    query->setSqlText(select + QStringLiteral(" WHERE ROWNUM = 0"));
    components::bindValues(*query, st.Binds);
    query->open();
    const data::Field *column = query->field(FResult - 1);
    const QString name = column->fieldName();
    const data::FieldType type = column->dataType();
    const bool searchable = type == data::ftString || type == data::ftSmallint || type == data::ftInteger ||
                            type == data::ftFloat;

    query->close();
    query->setSqlText(select + QStringLiteral("WHERE ") + components::quotedIdentifier(name) +
                      QStringLiteral(" = :campo "));
    // The text was set anew, so the statement's own parameters are bound again beside :campo.
    components::bindValues(*query, st.Binds);
    if (searchable) {
        const QString typed = FRetorno ? FRetorno->text() : QString();
        query->paramByName(QStringLiteral("campo")).setValue(components::comparisonValue(typed, type));
    }
    query->open();

    if (!query->isEmpty()) {
        if (FDescricao) FDescricao->setText(query->field(FResultDesc - 1)->asString());
        return;
    }
    framework::showMessage(FMsgNotFound, framework::MessageIcon::Error);
    if (FDescricao) FDescricao->setText(FMsgNotFound);
    if (FRetorno) FRetorno->setFocus(Qt::OtherFocusReason);
}

void TLumora::dataSetLookup()
{
    data::ClientDataSet *rows = FClientDataSet;
    // Runs even when the error below is thrown: the next lookup goes to the database again and the
    // dialog's rows are closed.
    const auto finish = qScopeGuard([&] {
        PesquisaBanco = true;
        if (rows) rows->close();
    });
    if (!rows) throw data::Error(QStringLiteral("Não há resultado de pesquisa para ler a descrição."));
    rows->open();
    // findNearest() looks along the index, so the result column has to become the index before the
    // search.
    rows->setIndexFieldNames(rows->field(FResult - 1)->displayName());
    rows->findNearest({Codigo});
    if (FDescricao) FDescricao->setText(rows->field(FResultDesc - 1)->asString());
}

void TLumora::RetornoKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    // The form's handler goes first and may change the key: if it sets F3 to 0, the dialog does
    // not open.
    if (FOnkeyDown) FOnkeyDown(Sender, Key, Shift);
    if (Key == Qt::Key_F3) FAOwner->Click();
}

void TLumora::RetornoExit(QObject *Sender)
{
    if (!FRetorno || FRetorno->text().isEmpty()) return;
    ValidaRetorno();
    // Called after the lookup, so the form's handler finds the description already updated.
    if (FOnExit) FOnExit(Sender);
}

// ---------------------------------------------------------------- TlmPesquisa

TlmPesquisa::TlmPesquisa(QWidget *AOwner) : TSpeedButton(AOwner), FLumora(std::make_unique<TLumora>(this))
{
    setAutoRaise(true);  // flat
    setIcon(lookupGlyph());
    setIconSize(QSize(16, 16));
    resize(23, 22);
}

TlmPesquisa::~TlmPesquisa()
{
    // Destroys the options while the button's own members still exist; FLumora is null from here
    // on, which Notification() tests for.
    FLumora.reset();
}

void TlmPesquisa::Click()
{
    TLumora &o = *FLumora;
    if (OnParam) OnParam(this);
    auto *dialog = new TF_PesquisaGlobal_lm(this);
    F_PesquisaGlobal_lm = dialog;
    dialog->resize(o.Width(), dialog->height());
    dialog->qryPesquisa->setConnection(o.Connection());
    // Taken after OnParam above, so the dialog searches with the values the form has just set.
    const TLumora::Statement st = o.SubstituiParametros();
    const QVariant value = dialog->Open(st.Text, o.Result(), o.Default(), int(o.Operator()) + 1,
                                        TF_PesquisaGlobal_lm::pgWordSearch, o.PacketRecords(), QString(), st.Binds);
    // A null value means nothing was chosen: the return edit and the description stay as they
    // were.
    if (!isNull(value)) {
        o.FClientDataSet = dialog->cdsPesquisa;
        QLineEdit *target = o.Return();
        if (!target) throw data::Error(QStringLiteral("O campo de retorno da pesquisa não foi informado."));
        const std::type_info &kind = typeid(*target);
        if (kind == typeid(TDBEdit) || kind == typeid(TlmDBEdit)) {
            // Exactly these two classes, not one derived from them: the value goes into the bound field.
            auto *edit = static_cast<TDBEdit *>(target);
            data::DataSource *source = edit->DataSource();
            if (!source || !source->dataSet())
                throw data::Error(QStringLiteral("O campo de retorno da pesquisa não está ligado a um conjunto de dados."));
            // Only a browsing data set is switched to edit; one already being edited or inserting
            // takes the value in its present state.
            if (source->state() == data::DataSet::State::Browse) source->edit();
            source->dataSet()->fieldByName(edit->DataField())->setValue(value);
        } else {
            target->setText(valueText(value));
        }
        o.Codigo = value;
        // Sends this one ValidaRetorno() to the rows the dialog left; dataSetLookup() sets the
        // flag back, so leaving the field later asks the database.
        o.PesquisaBanco = false;
        o.ValidaRetorno();
        target->setFocus(Qt::OtherFocusReason);
    }
    TSpeedButton::Click();
}

void TlmPesquisa::Param()
{
    if (OnParam) OnParam(this);
}

void TlmPesquisa::ValidaParam()
{
    TlmPesquisa::Param();
}

void TlmPesquisa::Notification(QObject *AComponent, TOperation Operation)
{
    // Compares addresses only, as the object is already being destroyed. setReturn(nullptr) just
    // drops both pointers and does not touch the old edit.
    if (Operation == opRemove && FLumora && AComponent == FLumora->FRetornoObject) FLumora->setReturn(nullptr);
}
