#pragma once
// TCF_Global_Form7: the common ancestor of the module's house-style windows.
// Framework layer. It gives every descendant the white toolbar band, makes
// Enter move to the next field (key preview), and marks which fields a
// provider writes, compares and treats as keys.
//
// Forms are created in two phases: the constructors build each level's layout
// (components, settings, handlers bound by name), then afterConstruction() runs
// the creation event once the most-derived constructor has finished. Create
// forms with framework::createForm<T>(...), which does both.

#include "data/dataset.h"
#include "framework/notify_event.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QFrame;

class TCF_Global_Form7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget *parent = nullptr);
    ~TCF_Global_Form7() override;

    // The frame: a white band across the top, holding the toolbar.
    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    // Left-to-right row of toolbar items; descendants append to its layout.
    QFrame *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QWidget *Template_Separator1 = nullptr;
    QFrame *Panel_Separator_1 = nullptr;
    // The body of the window under the band, where descendants place their controls.
    QWidget *Panel_Client = nullptr;

    // Size of the window's client area (the window is not resizable).
    void setClientSize(int width, int height);

    // The creation event, bound in a layout; run by afterConstruction().
    framework::NotifyEvent OnCreate;
    // Second phase of the creation; runs once (also, at the latest, when the
    // window is first shown).
    void afterConstruction();

    // Key preview: sees every character typed in any control of the window
    // before that control does; setting Key to 0 swallows it.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);

    // Replaces the provider flags of each named field (looked up as
    // DataSet::fieldByName does, so an unknown name raises its error after the
    // names before it were changed) and clears its Required.
    void SetFlagField(data::DataSet *DataSet, const QStringList &Field, data::ProviderFlags Flags);
    // Fields named in Keys (exact, case-sensitive) get exactly
    // {pfInUpdate, pfInWhere, pfInKey}; every other field loses pfInWhere.
    void SetFlagKey(data::DataSet *DataSet, const QStringList &Keys);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool m_created = false;
    bool m_placed = false;
};

namespace framework {

// Creates a form and runs its creation event after the most-derived
// constructor has finished.
template <class Form, class... Args>
Form *createForm(Args &&...args)
{
    auto form = std::make_unique<Form>(std::forward<Args>(args)...);
    form->afterConstruction();
    return form.release();
}

} // namespace framework
