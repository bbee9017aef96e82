#pragma once
// TlmPesquisa: the lookup button that sits between a code field and a
// description label. Components layer. A click (or F3 in the code field) opens
// the lookup dialog on its statement and writes the picked code and its
// description; leaving the code field checks a typed code in the database.
// Its settings live in the option object TLumora (LumoraOptions).

#include "data/params.h"
#include "framework/SpeedButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace data {
class ClientDataSet;
class Connection;
class Query;
}

class TlmPesquisa;

// The lookup button's options; owned by the button, which it fires and clicks.
class TLumora : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("data/connection.h")
    // In the order a form definition stores them (see StoredProperties).
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(int PacketRecords READ PacketRecords WRITE setPacketRecords)
    Q_PROPERTY(data::Connection *Connection READ Connection WRITE setConnection)
    Q_PROPERTY(QString MsgNotFound READ MsgNotFound WRITE setMsgNotFound)
    Q_PROPERTY(QLineEdit *Return READ Return WRITE setReturn)
    Q_PROPERTY(QStringList SQL READ SQL WRITE setSQL)
    Q_PROPERTY(int Result READ Result WRITE setResult)
    Q_PROPERTY(int Default READ Default WRITE setDefault)
    Q_PROPERTY(TOperador Operator READ Operator WRITE setOperator)
    Q_PROPERTY(QLabel *Description READ Description WRITE setDescription)
    Q_PROPERTY(int ResultDesc READ ResultDesc WRITE setResultDesc)
    Q_PROPERTY(int Width READ Width WRITE setWidth)

public:
    // The search operators; ordinal + 1 is the place in the operator chooser.
    enum TOperador { Iniciado, Finalizado, Contendo, Igual, Menor, MenorIgual, Maior, MaiorIgual, Diferente };
    Q_ENUM(TOperador)

    explicit TLumora(TlmPesquisa *AOwner);
    ~TLumora() override;

    // Copies SQL (as setting it does), Connection, Default, PacketRecords,
    // Description and Operator of another TLumora; any other source is an
    // error naming both classes.
    void Assign(const QObject *Source);
    TlmPesquisa *GetOwner() const { return FAOwner; }

    // Setting True runs SQL as written and says "SQL Executado com Sucesso !";
    // it reads False again afterwards, also when the statement fails.
    bool Active() const { return FActive; }
    void setActive(bool Value);
    int PacketRecords() const { return FPacketRecords; }
    void setPacketRecords(int Value) { FPacketRecords = Value; }
    data::Connection *Connection() const { return FConexao; }
    void setConnection(data::Connection *Value) { FConexao = Value; }
    QString MsgNotFound() const { return FMsgNotFound; }
    void setMsgNotFound(const QString &Value) { FMsgNotFound = Value; }
    // The code field. Setting it hooks its key-down and exit handlers (see
    // RetornoKeyDown and RetornoExit); the button forgets it when it is destroyed.
    QLineEdit *Return() const { return FRetorno; }
    void setReturn(QLineEdit *Value);
    QStringList SQL() const { return FSql; }
    // Copies the lines, rebuilds Params from the markers (CriaParametros) and
    // sets Active to False.
    void setSQL(const QStringList &Value);
    int Result() const { return FResult; }
    void setResult(int Value) { FResult = Value; }
    int Default() const { return FDefault; }
    void setDefault(int Value) { FDefault = Value; }
    TOperador Operator() const { return FOperador; }
    void setOperator(TOperador Value) { FOperador = Value; }
    QLabel *Description() const { return FDescricao; }
    void setDescription(QLabel *Value) { FDescricao = Value; }
    int ResultDesc() const { return FResultDesc; }
    void setResultDesc(int Value) { FResultDesc = Value; }
    int Width() const { return FFrmWidth; }
    void setWidth(int Value) { FFrmWidth = Value; }
    // Values for the markers of SQL, set by the form in OnParam.
    data::Params &Params() { return *FParametro; }
    // The option object uses `Value` itself from now on (the caller keeps it alive).
    void setParams(data::Params *Value) { FParametro = Value ? Value : FOwnParams.get(); }

    // The properties a form definition carries, in storing order: those whose
    // value differs from their stored default (Active True, Result 0, Default
    // 1, Operator Contendo, ResultDesc 0, Width 468), PacketRecords always
    // (it has no default), references and texts when set, Params when it
    // holds parameters.
    QStringList StoredProperties() const;

    // The statement text as the scans see it: every line followed by CR LF.
    QString SQLText() const;

    // Parameter discovery: one parameter per marker of SQL, in order. A marker
    // is a colon and a name that runs to the first CR, blank, ")" or ","; a
    // marker written twice gives two parameters of the same name.
    void CriaParametros();

    // SQL with the values of Params put in: for each parameter in order, the
    // first marker of its name still in the text (plain text, any case) is
    // replaced, when the parameter is a number (ftSmallint, ftInteger, ftFloat,
    // ftFMTBcd; rounded to a whole number) or a text (ftString). The values
    // travel as bind values under markers of their own; markers of other
    // types, and of parameters without a value, stay as they are and reach
    // the database unbound (as NULL).
    struct Statement {
        QString Text;
        data::Params Binds;
    };
    Statement SubstituiParametros() const;

    // Description lookup: with PesquisaBanco the typed code is checked in the
    // database (not found: message, label and focus); after a pick the
    // dialog's rows give the description.
    void ValidaRetorno();

    // The hooks put on the Return control.
    void RetornoKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void RetornoExit(QObject *Sender);

    // The result rows of the last dialog in which a row was picked.
    QPointer<data::ClientDataSet> FClientDataSet;
    // The code picked last.
    QVariant Codigo;
    // False only between a pick and the description lookup that follows it.
    bool PesquisaBanco = true;
    // The query of the database lookup while it runs.
    data::Query *Query = nullptr;

private:
    friend class TlmPesquisa;
    void databaseLookup();
    void dataSetLookup();

    QString FMsgNotFound = QStringLiteral("...Não Encontrado");
    TlmPesquisa *FAOwner;
    framework::NotifyEvent FOnExit;
    std::function<void(QObject *, int &, Qt::KeyboardModifiers)> FOnkeyDown;
    QPointer<data::Connection> FConexao;
    QPointer<QLineEdit> FRetorno;
    const QObject *FRetornoObject = nullptr;  // identifies Return while it is being destroyed
    QStringList FSql;
    int FResult = 0;
    int FResultDesc = 0;
    int FDefault = 1;
    int FPacketRecords = -1;
    int FFrmWidth = 468;
    TOperador FOperador = Contendo;
    QPointer<QLabel> FDescricao;
    std::unique_ptr<data::Params> FOwnParams;
    data::Params *FParametro;
    bool FActive = false;
};

using TOperador = TLumora::TOperador;

class TlmPesquisa : public TSpeedButton {
    Q_OBJECT
public:
    enum TOperation { opInsert, opRemove };

    explicit TlmPesquisa(QWidget *AOwner = nullptr);
    ~TlmPesquisa() override;

    TLumora *LumoraOptions() const { return FLumora.get(); }
    void setLumoraOptions(const TLumora *Value) { FLumora->Assign(Value); }

    // Fired before every query, for the form to set LumoraOptions->Params().
    framework::NotifyEvent OnParam;

    // The lookup: OnParam, the dialog (a new one, owned by the button) on the
    // statement, and after a pick the code into the Return control, the
    // description into the label and the focus back to the code field; then
    // the button's own click (OnClick), also when the dialog was cancelled.
    void Click() override;
    virtual void Param();
    void ValidaParam();
    // AComponent is being removed: a removed Return control leaves Return empty.
    virtual void Notification(QObject *AComponent, TOperation Operation);

private:
    std::unique_ptr<TLumora> FLumora;
};
