#pragma once
// TlmDBEdit: the suite's data-bound edit with two options, set per control in
// its Tlumora object: typing limited to a non-negative decimal number, and a
// CPF or CNPJ check that warns when the user leaves the edit. Components layer.

#include "components/DBEdit.h"

#include <QObject>

// The edit's options (LumoraOptions). Tlumora::TTipo says which number the edit holds.
class Tlumora : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Number READ Number WRITE setNumber)
    Q_PROPERTY(TTipo Types READ Types WRITE setTypes)
    Q_PROPERTY(bool Validate READ Validate WRITE setValidate)
    Q_PROPERTY(bool Required READ Required WRITE setRequired)

public:
    enum TTipo { Normal = 0, Cpf = 1, Cnpj = 2 };
    Q_ENUM(TTipo)

    explicit Tlumora(QObject *AOwner);

    bool Number() const { return FNumerico; }
    void setNumber(bool on) { FNumerico = on; }
    TTipo Types() const { return FTipo; }
    void setTypes(TTipo t) { FTipo = t; }
    bool Validate() const { return FValidar; }
    void setValidate(bool on) { FValidar = on; }
    // Kept for layouts that set it; the value given is ignored and nothing reads it.
    bool Required() const { return FRequerido; }
    void setRequired(bool) {}

    // Brazilian taxpayer numbers (modulus 11). Digits with spaces, "-" and "."
    // (and "/" for a CNPJ) wherever they stand; no digits at all passes.
    static bool ValidaCPF(const QString &Value);
    static bool ValidaCNPJ(const QString &Value);

    // Copies Types and Number of another Tlumora (not Validate); any other
    // source is an error naming both classes.
    void Assign(const QObject *Source);
    QObject *GetOwner() const { return FAOwner; }

private:
    QObject *FAOwner;
    bool FRequerido = false;
    TTipo FTipo = Normal;
    bool FNumerico = false;
    bool FValidar = false;
};

using TTipo = Tlumora::TTipo;

class TlmDBEdit : public TDBEdit {
    Q_OBJECT
public:
    explicit TlmDBEdit(QWidget *parent = nullptr);

    Tlumora *LumoraOptions() const { return FLumora; }
    // Assigning options copies their settings (see Tlumora::Assign).
    void setLumoraOptions(const Tlumora *Value) { FLumora->Assign(Value); }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void DoExit() override;

private:
    Tlumora *FLumora;
};
