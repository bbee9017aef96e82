#pragma once
// TNumEdit: single-line edit box for one number. Framework layer. While focused
// it holds the number as plain text and filters the keyboard (digits, one
// decimal separator, a leading minus, at most Decimals decimals); unfocused it
// paints the value itself, grouped if wanted. The text is the only store: Value
// parses it on every read.

#include "framework/notify_event.h"

#include <QLineEdit>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)

public:
    explicit TNumEdit(QWidget *parent = nullptr);

    // Read: the tolerant parse of the text (an empty box reads 0). Write: the
    // text becomes the value in the plain format.
    double Value() const;
    void setValue(double v);

    int Decimals() const { return FDecimals; }
    void setDecimals(int decimals);  // 0..255; rewrites the text from the value
    TAlignment Alignment() const { return FAlignment; }
    void setAlignment(TAlignment a);
    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool on);
    double MinValue() const { return FMinValue; }
    void setMinValue(double v) { FMinValue = v; }
    double MaxValue() const { return FMaxValue; }
    void setMaxValue(double v) { FMaxValue = v; }

    // Called instead of the beep when the range check fails on leaving.
    const framework::NotifyEvent &OnOutOfRange() const { return FOnOutOfRange; }
    void setOnOutOfRange(framework::NotifyEvent e) { FOnOutOfRange = std::move(e); }
    // Sees each typed character before the filter and may change it or set it
    // to 0 (none).
    std::function<void(QObject *sender, QChar &key)> OnKeyPress;

    // What the box paints while it does not have the focus.
    QString formattedText() const;

    // The tolerant parse of `text`: "0", then every digit and the first decimal
    // separator; negative when the text starts with "-".
    static double parseValue(const QString &text);

signals:
    // The box was entered / left (the exit only when the range check passed).
    void entered();
    void exited();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    // The key filter; returns the key to deliver (0 for none).
    QChar filterKey(QChar key);
    bool fitsWidth(const QString &text) const;
    bool allSelected() const;
    int caretPosition() const;

    TAlignment FAlignment = taRightJustify;
    int FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;
    framework::NotifyEvent FOnOutOfRange;

    bool m_entered = false;         // between the enter and the completed exit
    bool m_selectOnPress = false;   // focused by this mouse press
    bool m_holdingFocus = false;    // taking the focus back after a failed range check
};
