/*
 * Tests a lookup button that ties a code field to a description label through an SQL statement.
 * Leaving the field looks up the typed code and shows its description or a not-found message; F3
 * or a click opens a dialog whose picked row fills both. A new form is built for each test, while
 * one connection to a database in a temporary directory serves them all. Handlers append to
 * m_events, so tests can check the order of steps as well as results. The answer to a dialog is
 * arranged before the key or click that opens it, because that call returns only after the dialog
 * closes.
 */
#include "components/lmPesquisa.h"

#include "data/error.h"
#include "components/DBEdit.h"
#include "components/edit_events.h"
#include "framework/NumEdit.h"
#include "framework/ui_services.h"
#include "tests/support/lookup_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <stdexcept>

using components::EditEvents;
using Dialog = TF_PesquisaGlobal_lm;

namespace {

// A class derived from TDBEdit: the lookup treats it as a plain edit.
class DerivedDBEdit : public TDBEdit {
public:
    using TDBEdit::TDBEdit;
};

} // namespace

class tst_lmPesquisa : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initialValuesAndStoredDefaults();
    void assignCopiesSomeSettings();
    void assignFromAnotherClassFails();
    void criaParametros_data();
    void criaParametros();
    void substituiParametros_data();
    void substituiParametros();

    void emptyCodeFieldLeavesEverythingAlone();
    void typedCodeShowsDescriptionThenSavedExit();
    void typedCodeNotFound();
    void f3OpensTheDialogWhateverTheModifiers_data();
    void f3OpensTheDialogWhateverTheModifiers();
    void savedKeyDownRunsFirstAndMayChangeTheKey();
    void pickWritesCodeAndDescription_data();
    void pickWritesCodeAndDescription();
    void cancelLeavesFieldsAlone();
    void pickIntoDataBoundEdit();
    void pickIntoDerivedDataBoundEditSetsText();
    void paramsReachTheDatabaseBound();
    void markerWrittenTwice();
    void pagedDialogAndWidth();
    void removedReturnIsForgotten();
    void activeRunsTheStatement();
    void lookupErrorsRestoreState();

private:
    // Declared before m_conn, so the connection is destroyed first and the directory is removed
    // only after that.
    QTemporaryDir m_dir;
    std::unique_ptr<data::Connection> m_conn;
    // Parent of the widgets below; deleting it in cleanup deletes them too. The pointers are set
    // again by init.
    QWidget *m_form = nullptr;
    TNumEdit *m_code = nullptr;
    QLabel *m_label = nullptr;
    QLineEdit *m_next = nullptr;
    TlmPesquisa *m_button = nullptr;
    // Log of the handlers in the order they ran. Tests clear it when steps taken during
    // preparation should not count.
    QStringList m_events;
};

void tst_lmPesquisa::initTestCase()
{
    data::pinBrazilianPortuguese();
    m_conn = lookup_test::openConnection(lookup_test::createDatabase(m_dir));
}

void tst_lmPesquisa::init()
{
    m_events.clear();
    m_form = new QWidget;
    auto *l = new QVBoxLayout(m_form);
    m_code = new TNumEdit(m_form);
    m_code->setObjectName(QStringLiteral("NumEdit1"));
    // No decimals and no thousands separator, so the text of the field is the plain code that the
    // tests compare.
    m_code->setDecimals(0);
    m_code->setShowSeparator(false);
    m_button = new TlmPesquisa(m_form);
    m_button->setObjectName(QStringLiteral("lmPesquisa1"));
    m_label = new QLabel(QStringLiteral("<Todas>"), m_form);
    m_next = new QLineEdit(m_form);
    for (QWidget *w : {static_cast<QWidget *>(m_code), static_cast<QWidget *>(m_button), static_cast<QWidget *>(m_label),
                       static_cast<QWidget *>(m_next)})
        l->addWidget(w);

    // The form's own handlers on the code field, there before the button hooks it.
    EditEvents::of(m_code)->OnExit = framework::NotifyEvent([this](QObject *sender) {
        QCOMPARE(sender, m_code);
        // Records the label as it is at this moment, which shows whether the description was
        // written before the form's own exit handler ran.
        m_events << QStringLiteral("exit:") + m_label->text();
    });
    EditEvents::of(m_code)->OnKeyDown = [this](QObject *, int &key, Qt::KeyboardModifiers) {
        // Only F3 is logged, so typing digits into the field leaves no entries.
        if (key == Qt::Key_F3) m_events << QStringLiteral("keydown");
    };
    m_button->OnParam = framework::NotifyEvent([this](QObject *sender) {
        QCOMPARE(sender, m_button);
        m_events << QStringLiteral("param");
    });
    m_button->setOnClick(framework::NotifyEvent([this](QObject *) { m_events << QStringLiteral("click"); }));

    TLumora *o = m_button->LumoraOptions();
    o->setConnection(m_conn.get());
    o->setSQL(lookup_test::categorySql());
    o->setMsgNotFound(QStringLiteral("Categoria Não Encontrada"));
    // Setting Return is what hooks the code field. The handlers assigned above are kept by the
    // button and called from its own.
    o->setReturn(m_code);
    o->setDescription(m_label);
    // Columns are counted from 1: the code is in the first column of the statement and the
    // description in the second. The value 0 is the initial setting.
    o->setResult(1);
    o->setResultDesc(2);

    m_form->show();
    QApplication::setActiveWindow(m_form);
    // Without an active window the code field would not get the focus, and leaving it would not
    // start the lookup.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    m_code->setFocus();
}

void tst_lmPesquisa::cleanup()
{
    // Also deletes the button and the fields. The connection is not touched and serves the next
    // test.
    delete m_form;
}

void tst_lmPesquisa::initialValuesAndStoredDefaults()
{
    TlmPesquisa button;
    TLumora *o = button.LumoraOptions();
    QCOMPARE(o->GetOwner(), &button);
    QVERIFY(button.autoRaise());
    QVERIFY(!button.icon().isNull());
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    QCOMPARE(o->Active(), false);
    QCOMPARE(o->PacketRecords(), -1);
    QCOMPARE(o->MsgNotFound(), QStringLiteral("...Não Encontrado"));
    QCOMPARE(o->Result(), 0);
    QCOMPARE(o->Default(), 1);
    QCOMPARE(o->Operator(), TLumora::Contendo);
    QCOMPARE(o->ResultDesc(), 0);
    QCOMPARE(o->Width(), 468);
    QVERIFY(o->SQL().isEmpty());
    QVERIFY(o->Params().isEmpty());
    QVERIFY(o->PesquisaBanco);
    // Active (default True) is stored as False; PacketRecords has no default.
    QCOMPARE(o->StoredProperties(), (QStringList{"Active", "PacketRecords", "MsgNotFound"}));
    o->setDefault(2);
    o->setWidth(500);
    o->setOperator(TLumora::Iniciado);
    o->setResult(1);
    o->setMsgNotFound(QString());
    // Result, Default, Operator and Width appear because they now differ from their initial values
    // 0, 1, Contendo and 468. ResultDesc is still 0 and stays out.
    QCOMPARE(o->StoredProperties(), (QStringList{"Active", "PacketRecords", "Result", "Default", "Operator", "Width"}));
    // The published properties carry the same names.
    QCOMPARE(o->property("Operator").toInt(), int(TLumora::Iniciado));
    // Goes through the Qt property by name and must reach the same value as the setter.
    QVERIFY(o->setProperty("Width", 300));
    QCOMPARE(o->Width(), 300);
}

void tst_lmPesquisa::assignCopiesSomeSettings()
{
    TlmPesquisa source;
    TLumora *s = source.LumoraOptions();
    s->setSQL({QStringLiteral("SELECT X \"A\" FROM T WHERE X = :P")});
    s->setConnection(m_conn.get());
    s->setDefault(2);
    s->setPacketRecords(20);
    s->setDescription(m_label);
    s->setOperator(TLumora::Igual);
    s->setMsgNotFound(QStringLiteral("outra"));
    s->setResult(3);
    s->setResultDesc(4);
    s->setWidth(600);

    // The new button starts from the initial values, so a setting that still has them after the
    // assignment was not copied.
    TlmPesquisa target;
    target.setLumoraOptions(s);
    TLumora *t = target.LumoraOptions();
    QCOMPARE(t->SQL(), s->SQL());
    QCOMPARE(t->Params().count(), 1);  // as setting SQL does
    QCOMPARE(t->Connection(), m_conn.get());
    QCOMPARE(t->Default(), 2);
    QCOMPARE(t->PacketRecords(), 20);
    QCOMPARE(t->Description(), m_label);
    QCOMPARE(t->Operator(), TLumora::Igual);
    // From here on the settings that stay behind: message, result columns and width keep the
    // target's own values. Return was never set on the source and is null on both sides.
    QCOMPARE(t->MsgNotFound(), QStringLiteral("...Não Encontrado"));
    QCOMPARE(t->Result(), 0);
    QCOMPARE(t->ResultDesc(), 0);
    QCOMPARE(t->Width(), 468);
    QCOMPARE(t->Return(), nullptr);
}

void tst_lmPesquisa::assignFromAnotherClassFails()
{
    TlmPesquisa button;
    QObject other;
    // The error must be an InputError whose text names the class that was given and the class that
    // was expected.
    try {
        button.LumoraOptions()->Assign(&other);
        QFAIL("no error");
    } catch (const data::InputError &e) {
        QCOMPARE(e.message(), QStringLiteral("Não é possível atribuir QObject a TLumora"));
    }
}

// A name runs from a colon to the next space, comma, closing parenthesis or line end, and keeps
// its case. Every marker gets a parameter of its own, even when the name repeats.
void tst_lmPesquisa::criaParametros_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("marker written twice") << QStringList{"SELECT * FROM T WHERE A = :COD OR B = :cod"}
                                          << QStringList{"COD", "cod"};
    QTest::newRow("ends at ) and ,") << QStringList{"SELECT F(:A,:B) FROM T"} << QStringList{"A", "B"};
    QTest::newRow("ends at the line end") << QStringList{"WHERE A = :X", "AND B = 1"} << QStringList{"X"};
    QTest::newRow("a colon inside a name") << QStringList{"WHERE A = :X:Y AND 1 = 1"} << QStringList{"X:Y"};
    // Quotes are not recognised: the colon in HH24:MI starts a name that runs to the next space,
    // so the closing quote becomes part of it.
    QTest::newRow("inside a literal too") << QStringList{"WHERE H = 'HH24:MI' AND A = :A"}
                                          << QStringList{"MI'", "A"};
    QTest::newRow("none") << QStringList{"SELECT 1 FROM DUAL"} << QStringList{};
}

void tst_lmPesquisa::criaParametros()
{
    QFETCH(QStringList, sql);
    QFETCH(QStringList, names);
    TLumora *o = m_button->LumoraOptions();
    // Left over on purpose: setting the SQL must rebuild the list and drop this entry.
    o->Params().add(QStringLiteral("OLD"));
    o->setSQL(sql);
    QStringList got;
    for (const data::Param &p : o->Params()) {
        got << p.name();
        QCOMPARE(p.dataType(), data::ftUnknown);
        QCOMPARE(p.direction(), data::ParamDirection::Input);
    }
    QCOMPARE(got, names);
    QCOMPARE(o->Active(), false);
}

// For each parameter that has a usable value, the first match of its marker is replaced by a
// generated name and the value goes into the binds. The lines are joined with CR LF, including one
// after the last line.
void tst_lmPesquisa::substituiParametros_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QVariantList>("values");  // per parameter: invalid = never set; a QDate stays a date
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("bound");
    QTest::newRow("integer") << QStringList{"WHERE A = :COD"} << QVariantList{5} << "WHERE A = :LM_PARAM_1\r\n"
                             << QVariantList{qint64(5)};
    // Float values are bound as whole numbers: 2.5 becomes 2 and not 3, while 3.7 becomes 4.
    QTest::newRow("float rounded to a whole number") << QStringList{"WHERE A = :V OR B = :W"} << QVariantList{2.5, 3.7}
                                                     << "WHERE A = :LM_PARAM_1 OR B = :LM_PARAM_2\r\n"
                                                     << QVariantList{qint64(2), qint64(4)};
    QTest::newRow("text with a quote") << QStringList{"WHERE D = :D"} << QVariantList{QStringLiteral("d'E")}
                                       << "WHERE D = :LM_PARAM_1\r\n" << QVariantList{QStringLiteral("d'E")};
    QTest::newRow("no value: marker stays") << QStringList{"WHERE A = :COD"} << QVariantList{QVariant()}
                                            << "WHERE A = :COD\r\n" << QVariantList{};
    QTest::newRow("date: marker stays") << QStringList{"WHERE A = :D"} << QVariantList{QDate(2024, 1, 2)}
                                        << "WHERE A = :D\r\n" << QVariantList{};
    QTest::newRow("marker twice, first value only") << QStringList{"WHERE A = :C OR B = :C"} << QVariantList{7, QVariant()}
                                                    << "WHERE A = :LM_PARAM_1 OR B = :C\r\n" << QVariantList{qint64(7)};
    // The first replacement takes away the first :C, so the search for the second parameter finds
    // the other one. That is how two equal names reach different places.
    QTest::newRow("marker twice, both values") << QStringList{"WHERE A = :C OR B = :C"} << QVariantList{7, 8}
                                               << "WHERE A = :LM_PARAM_1 OR B = :LM_PARAM_2\r\n"
                                               << QVariantList{qint64(7), qint64(8)};
    QTest::newRow("any case") << QStringList{"WHERE A = :cod"} << QVariantList{1} << "WHERE A = :LM_PARAM_1\r\n"
                              << QVariantList{qint64(1)};
    // CODIGO has no value, so only COD is replaced, and the first match for :COD lies inside
    // :CODIGO. The number in the generated name is 1 although COD is the second parameter.
    QTest::newRow("plain text match: a longer marker first")
        << QStringList{"WHERE A = :CODIGO AND B = :COD"} << QVariantList{QVariant(), 3}
        << "WHERE A = :LM_PARAM_1IGO AND B = :COD\r\n" << QVariantList{qint64(3)};
    // LM_PARAM_1 already stands in the statement, so the generated name becomes LM_PARAM_12 and
    // the existing marker keeps its meaning.
    QTest::newRow("generated name not used by the statement")
        << QStringList{"WHERE A = :X AND B = :LM_PARAM_1"} << QVariantList{1, QVariant()}
        << "WHERE A = :LM_PARAM_12 AND B = :LM_PARAM_1\r\n" << QVariantList{qint64(1)};
}

void tst_lmPesquisa::substituiParametros()
{
    QFETCH(QStringList, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, text);
    QFETCH(QVariantList, bound);
    TLumora *o = m_button->LumoraOptions();
    o->setSQL(sql);
    // The rows give one value per marker; the loop below indexes the parameters by position and
    // relies on equal counts.
    QCOMPARE(o->Params().count(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        data::Param &p = o->Params()[i];
        // The type of the value picks the setter. An invalid value calls none, so that parameter
        // remains without a value.
        if (v.typeId() == QMetaType::QDate) p.setAsDate(v.toDate());
        else if (v.typeId() == QMetaType::Double) p.setAsFloat(v.toDouble());
        else if (v.typeId() == QMetaType::QString) p.setAsString(v.toString());
        else if (v.isValid()) p.setAsInteger(v.toLongLong());
    }
    const TLumora::Statement st = o->SubstituiParametros();
    QCOMPARE(st.Text, text);
    QVariantList got;
    for (const data::Param &p : st.Binds) {
        // A bind is of use only if its marker stands in the final text.
        QVERIFY(st.Text.contains(u':' + p.name()));
        got << p.value();
    }
    QCOMPARE(got, bound);
}

void tst_lmPesquisa::emptyCodeFieldLeavesEverythingAlone()
{
    framework::MessageRecorder messages;
    m_code->clear();
    m_next->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_label->text(), QStringLiteral("<Todas>"));
    QCOMPARE(m_events, QStringList());  // no OnParam (no query), no saved exit handler
    QVERIFY(messages.texts().isEmpty());
}

void tst_lmPesquisa::typedCodeShowsDescriptionThenSavedExit()
{
    QTest::keyClicks(m_code, QStringLiteral("12"));
    m_next->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_label->text(), QStringLiteral("Computadores"));
    // OnParam comes first, so it can still fill parameters, and the form's exit handler already
    // sees the new description.
    QCOMPARE(m_events, (QStringList{"param", "exit:Computadores"}));
    QVERIFY(m_next->hasFocus());
    // The query exists only while a check runs and is gone again afterwards.
    QCOMPARE(m_button->LumoraOptions()->Query, nullptr);
}

void tst_lmPesquisa::typedCodeNotFound()
{
    framework::MessageRecorder messages;
    QTest::keyClicks(m_code, QStringLiteral("99"));
    m_next->setFocus(Qt::TabFocusReason);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Categoria Não Encontrada")});
    QCOMPARE(messages.messages().front().icon, framework::MessageIcon::Error);
    // The message text also goes into the label, so the old description does not stay beside an
    // unknown code.
    QCOMPARE(m_label->text(), QStringLiteral("Categoria Não Encontrada"));
    // The focus is pulled back while the wrong code stays in the field for correction.
    QVERIFY(m_code->hasFocus());
    QCOMPARE(m_code->text(), QStringLiteral("99"));
    // Leaving again repeats the check and the message.
    m_next->setFocus(Qt::TabFocusReason);
    QCOMPARE(messages.texts().size(), 2);
}

void tst_lmPesquisa::f3OpensTheDialogWhateverTheModifiers_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("none") << int(Qt::NoModifier);
    QTest::newRow("Shift") << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl") << int(Qt::ControlModifier);
    QTest::newRow("Alt") << int(Qt::AltModifier);
}

void tst_lmPesquisa::f3OpensTheDialogWhateverTheModifiers()
{
    QFETCH(int, modifiers);
    // Arranges the answer before the key press, because the dialog opens and closes inside
    // keyClick.
    lookup_test::pickCode(2);
    QTest::keyClick(m_code, Qt::Key_F3, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_code->text(), QStringLiteral("2"));
    QCOMPARE(m_label->text(), QStringLiteral("Máquinas e Equipamentos"));
    // The form's key handler runs before the lookup, and the click handler comes last.
    QCOMPARE(m_events, (QStringList{"keydown", "param", "click"}));
    QVERIFY(F_PesquisaGlobal_lm);
    // The dialog still exists after closing and belongs to the button, so deleting the button
    // deletes it as well.
    QCOMPARE(F_PesquisaGlobal_lm->parent(), m_button);
}

void tst_lmPesquisa::savedKeyDownRunsFirstAndMayChangeTheKey()
{
    EditEvents::of(m_code)->OnKeyDown = nullptr;
    // Return is taken off and set again below, because the button takes over the handlers it finds
    // in the field when Return is set.
    m_button->LumoraOptions()->setReturn(nullptr);
    EditEvents::of(m_code)->OnKeyDown = [](QObject *, int &key, Qt::KeyboardModifiers) {
        // The else keeps the two changes apart: an F3 turned into F4 is not looked at again, and
        // an F2 turned into F3 is not turned on into F4.
        if (key == Qt::Key_F3) key = Qt::Key_F4;
        else if (key == Qt::Key_F2) key = Qt::Key_F3;
    };
    m_button->LumoraOptions()->setReturn(m_code);
    QTest::keyClick(m_code, Qt::Key_F3);  // turned into F4: no lookup
    QCOMPARE(m_events, QStringList());
    // Here -1 closes the dialog without a pick; the parameter and click handlers run all the same.
    lookup_test::pickCode(-1);
    QTest::keyClick(m_code, Qt::Key_F2);  // turned into F3: the lookup
    QCOMPARE(m_events, (QStringList{"param", "click"}));
}

void tst_lmPesquisa::pickWritesCodeAndDescription_data()
{
    QTest::addColumn<int>("packet");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description");
    // A packet size of -1 searches locally, while a positive one such as 2 makes the dialog work
    // in pages. Both must give the same result, including for the row with code 0 that stands for
    // all.
    QTest::newRow("local, a row") << -1 << 12 << "Computadores";
    QTest::newRow("local, the all row") << -1 << 0 << "<Todas>";
    QTest::newRow("paged, a row") << 2 << 112 << "Impressoras";
    QTest::newRow("paged, the all row") << 2 << 0 << "<Todas>";
}

void tst_lmPesquisa::pickWritesCodeAndDescription()
{
    QFETCH(int, packet);
    QFETCH(int, code);
    QFETCH(QString, description);
    framework::MessageRecorder messages;
    TLumora *o = m_button->LumoraOptions();
    o->setPacketRecords(packet);
    // A text that no row contains, so even the expected <Todas> has to be written by the pick.
    m_label->setText(QStringLiteral("antes"));
    // Moves the focus away first; otherwise its return to the code field could not be seen.
    m_next->setFocus(Qt::TabFocusReason);
    m_events.clear();
    lookup_test::pickCode(code);
    m_button->click();
    QCOMPARE(m_code->text(), QString::number(code));
    QCOMPARE(m_label->text(), description);
    // Asks the form rather than the field, since hasFocus is true only in an active window and the
    // form may not be active again yet.
    QCOMPARE(m_form->focusWidget(), m_code);  // the focus goes back to the code field
    QCOMPARE(o->Codigo.toLongLong(), qint64(code));
    // After the pick the lookup is back on the database branch and the local data set is closed.
    QVERIFY(o->PesquisaBanco);
    QVERIFY(!o->FClientDataSet->active());
    QCOMPARE(m_events, (QStringList{"param", "click"}));
    // Back in the form (the window system activates it again), leaving the
    // field checks the code once more in the database.
    QApplication::setActiveWindow(m_form);
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QVERIFY(m_code->hasFocus());
    m_events.clear();
    m_next->setFocus(Qt::TabFocusReason);
    // A new param entry shows that the statement ran again on leaving, and the exit entry carries
    // the same description as the pick.
    QCOMPARE(m_events, (QStringList{"param", "exit:" + description}));
    QVERIFY(messages.texts().isEmpty());
}

void tst_lmPesquisa::cancelLeavesFieldsAlone()
{
    m_code->setText(QStringLiteral("3"));
    m_label->setText(QStringLiteral("Móveis"));
    lookup_test::pickCode(-1);
    m_button->click();
    QCOMPARE(m_code->text(), QStringLiteral("3"));
    // Code 3 is described as "Móveis d'Escritório" in the database, so a lookup on cancel would
    // have changed this text.
    QCOMPARE(m_label->text(), QStringLiteral("Móveis"));
    QCOMPARE(m_events, (QStringList{"param", "click"}));
    // With no row picked, no local data set is left behind.
    QVERIFY(!m_button->LumoraOptions()->FClientDataSet);
}

void tst_lmPesquisa::pickIntoDataBoundEdit()
{
    data::DataSet rows;
    rows.setFieldDefs({{QStringLiteral("ID_CATEGORIA"), data::ftInteger}});
    rows.appendRow({1});
    rows.open();
    data::DataSource source;
    source.setDataSet(&rows);
    auto *edit = new TDBEdit(m_form);
    edit->setDataSource(&source);
    edit->setDataField(QStringLiteral("ID_CATEGORIA"));
    m_button->LumoraOptions()->setReturn(edit);
    lookup_test::pickCode(12);
    m_button->click();
    // The pick goes into the bound field itself, which first takes the data set from Browse to
    // Edit.
    QCOMPARE(rows.state(), data::DataSet::State::Edit);
    QCOMPARE(rows.fieldByName(QStringLiteral("ID_CATEGORIA"))->asInteger(), 12);
    QCOMPARE(m_label->text(), QStringLiteral("Computadores"));
    // Already editing: only the value changes.
    lookup_test::pickCode(2);
    m_button->click();
    QCOMPARE(rows.state(), data::DataSet::State::Edit);
    QCOMPARE(rows.fieldByName(QStringLiteral("ID_CATEGORIA"))->asInteger(), 2);
    // The edit belongs to the form, which outlives the local source and data set, so it has to go
    // before they do.
    delete edit;
}

void tst_lmPesquisa::pickIntoDerivedDataBoundEditSetsText()
{
    data::DataSet rows;
    rows.setFieldDefs({{QStringLiteral("ID_CATEGORIA"), data::ftInteger}});
    rows.appendRow({1});
    rows.open();
    data::DataSource source;
    source.setDataSet(&rows);
    auto *edit = new DerivedDBEdit(m_form);
    edit->setDataSource(&source);
    edit->setDataField(QStringLiteral("ID_CATEGORIA"));
    m_button->LumoraOptions()->setReturn(edit);
    lookup_test::pickCode(12);
    m_button->click();
    // Only the text of the edit changes: the data set stays in Browse and the field keeps 1. The
    // direct write to the field depends on the exact class, so a derived class does not get it.
    QCOMPARE(rows.state(), data::DataSet::State::Browse);
    QCOMPARE(rows.fieldByName(QStringLiteral("ID_CATEGORIA"))->asInteger(), 1);
    QCOMPARE(edit->text(), QStringLiteral("12"));
    delete edit;
}

void tst_lmPesquisa::paramsReachTheDatabaseBound()
{
    TLumora *o = m_button->LumoraOptions();
    o->setSQL({QStringLiteral("SELECT ID_CATEGORIA \"Categoria\", DESCRICAO \"Descrição\""),
               QStringLiteral("FROM ATRIO_FIS.CATEGORIA WHERE DESCRICAO = :NOME OR ID_CATEGORIA = :ID")});
    // Replaces the logging handler from init. It runs before each statement, in the check on
    // leaving as well as in the dialog, so both see these values.
    m_button->OnParam = framework::NotifyEvent([o](QObject *) {
        o->Params().paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Móveis d'Escritório"));
        o->Params().paramByName(QStringLiteral("ID")).setAsFloat(1.6);  // 2 as a whole number
    });
    framework::MessageRecorder messages;
    // Code 3 is found through the description, whose quote arrives intact because it is bound, and
    // code 2 through the number rounded from 1.6.
    for (const char *code : {"3", "2"}) {
        // The last pass left the focus in the next field; without this there would be nothing to
        // leave.
        m_code->setFocus();
        m_code->setText(QString::fromLatin1(code));
        m_next->setFocus(Qt::TabFocusReason);
        QVERIFY(messages.texts().isEmpty());
    }
    QCOMPARE(m_label->text(), QStringLiteral("Máquinas e Equipamentos"));
    // In the dialog too.
    lookup_test::pickCode(3);
    m_button->click();
    QCOMPARE(m_label->text(), QStringLiteral("Móveis d'Escritório"));
}

void tst_lmPesquisa::markerWrittenTwice()
{
    TLumora *o = m_button->LumoraOptions();
    o->setSQL({QStringLiteral("SELECT ID_CATEGORIA \"Categoria\", DESCRICAO \"Descrição\" FROM ATRIO_FIS.CATEGORIA"),
               QStringLiteral("WHERE ID_CATEGORIA >= :LIMITE AND ID_CATEGORIA <= :LIMITE")});
    QCOMPARE(o->Params().count(), 2);
    framework::MessageRecorder messages;
    // By name only the first is reached: the second marker stays and compares with NULL.
    o->Params().paramByName(QStringLiteral("LIMITE")).setAsInteger(12);
    m_code->setText(QStringLiteral("12"));
    m_next->setFocus(Qt::TabFocusReason);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Categoria Não Encontrada")});
    // With both limits at 12 only the row with code 12 is left.
    o->Params()[1].setAsInteger(12);
    // Leaving works a second time because the failed check had put the focus back into the code
    // field.
    m_next->setFocus(Qt::TabFocusReason);
    QCOMPARE(messages.texts().size(), 1);
    QCOMPARE(m_label->text(), QStringLiteral("Computadores"));
}

void tst_lmPesquisa::pagedDialogAndWidth()
{
    TLumora *o = m_button->LumoraOptions();
    o->setPacketRecords(3);
    o->setWidth(520);
    o->setDefault(2);
    o->setOperator(TLumora::Iniciado);
    lookup_test::whenDialogShows([](QDialog *dialog) {
        auto &d = *qobject_cast<Dialog *>(dialog);
        // The packet size of 3 is what puts the dialog into grid mode.
        QVERIFY(d.gridMode());
        QCOMPARE(d.width(), 520);
        // Default 2 selects the second column, counted from 1, as the one to search.
        QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("Descrição"));
        QCOMPARE(d.ComboBox2->currentText(), QStringLiteral("Iniciado"));
        // Ends the dialog; the click on the button below does not return before that.
        d.B_Cancela->click();
    });
    m_button->click();
    // The dialog can still be inspected after it closes, and its query must use the button's
    // connection.
    QCOMPARE(F_PesquisaGlobal_lm->qryPesquisa->connection(), m_conn.get());
}

void tst_lmPesquisa::removedReturnIsForgotten()
{
    TLumora *o = m_button->LumoraOptions();
    // Deletes the field while the button still refers to it; the button has to notice this by
    // itself.
    delete m_code;
    m_code = nullptr;
    QCOMPARE(o->Return(), nullptr);
    QVERIFY(!o->StoredProperties().contains(QStringLiteral("Return")));
    auto *again = new QLineEdit(m_form);
    // A new field can be hooked afterwards without touching the deleted one.
    o->setReturn(again);
    QCOMPARE(o->Return(), again);
}

void tst_lmPesquisa::activeRunsTheStatement()
{
    TLumora *o = m_button->LumoraOptions();
    framework::MessageRecorder messages;
    // Setting Active runs the statement once as a trial and reports success, but the value never
    // stays True.
    o->setActive(true);
    QCOMPARE(o->Active(), false);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("SQL Executado com Sucesso !")});
    QCOMPARE(messages.messages().front().icon, framework::MessageIcon::Information);
    o->setSQL({QStringLiteral("SELECT NADA FROM ATRIO_FIS.CATEGORIA")});
    QVERIFY_THROWS_EXCEPTION(data::DbError, o->setActive(true));
    QCOMPARE(o->Active(), false);
    // The failed statement raised an error and showed no message, so the count is still 1.
    QCOMPARE(messages.texts().size(), 1);
}

void tst_lmPesquisa::lookupErrorsRestoreState()
{
    TLumora *o = m_button->LumoraOptions();
    o->setResult(5);  // beyond the statement's columns
    m_code->setText(QStringLiteral("1"));
    // Called directly and not by moving the focus, because Qt does not support exceptions thrown
    // through its event handling.
    QVERIFY_THROWS_EXCEPTION(data::DbError, o->ValidaRetorno());
    // The query must be released on the error path as well.
    QCOMPARE(o->Query, nullptr);
    // After a pick: the data-set branch fails on the same column and still
    // restores the database branch.
    o->setResult(1);
    // The pick creates the local data set that the second failure below needs.
    lookup_test::pickCode(1);
    m_button->click();
    QCOMPARE(m_label->text(), QStringLiteral("Veículos"));
    o->setResult(5);
    // Selects the branch that reads the local data set instead of the database. The failed call
    // must set this back to true and close the data set, or later checks would search the old
    // rows.
    o->PesquisaBanco = false;
    QVERIFY_THROWS_EXCEPTION(data::DbError, o->ValidaRetorno());
    QVERIFY(o->PesquisaBanco);
    QVERIFY(!o->FClientDataSet->active());
}

QTEST_MAIN(tst_lmPesquisa)
#include "tst_lmPesquisa.moc"
