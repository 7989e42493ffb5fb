/*
 * Turns the configured keys of the selective painter into window shortcuts that work its mask
 * display, canvas, paint controls and panel buttons. Read copies one key per table row into
 * m_Keys, and Attach later builds the shortcuts from those copies, so Read has to run first. A key
 * that is empty or a target that is null simply yields no shortcut. The shortcuts belong to the
 * widgets they are created on, and nothing here keeps a pointer to them.
 */
#include "selectivepainter/painter_shortcuts.h"

#include "selectivepainter/paint_controls.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/selective_painter.h"
#include "selectivepainter/side_panels.h"

#include "foundation/GUI/sliders.h"
#include "foundation/shortcut_manager.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QShortcut>

namespace
{

// Action name and variant (1: the configured key with Shift added) of every entry, in the
// order of CSePa_ShortcutKeys::EShortcut.
struct SSePaShortcutAction {
    const char *action;
    int variant;
};
// The array takes its length from the enum, so an enum entry added without a row still compiles
// and leaves a null action name at the end. Add or move both together.
constexpr SSePaShortcutAction kSePaShortcutActions[CSePa_ShortcutKeys::eShortcutCount] = {
    {"toggleMaskOpacity", 0},
    {"toggleMaskOpacity", 1},
    {"zoomIn", 0},
    {"zoomOut", 0},
    {"zoom1To1", 0},
    {"paintModeAdd", 0},
    {"paintModeAddClip", 0},
    {"paintModeSubtract", 0},
    {"paintModeSubtractClip", 0},
    {"paintModeSmooth", 0},
    {"paintModePick", 0},
    {"paintModeFill", 0},
    {"brushModeFill", 0},
    {"brushModeRaycast", 0},
    {"brushSizePlusA", 0},
    {"brushSizePlusB", 0},
    {"brushSizePlusBFast", 0},
    {"brushSizeMinusA", 0},
    {"brushSizeMinusB", 0},
    {"brushSizeMinusBFast", 0},
    {"brushOpacityPlus", 0},
    {"brushOpacityMinus", 0},
    {"brushEdgeDetectPlus", 0},
    {"brushEdgeDetectMinus", 0},
    {"brushSoftnessPlus", 0},
    {"brushSoftnessMinus", 0},
    {"undo", 0},
    {"redo", 0},
};

// A window-wide shortcut on owner for key; null without key or owner.
QShortcut *sePaMakeShortcut(QWidget *owner, const QKeySequence &key)
{
    if (!owner || key.isEmpty())
        return nullptr;
    // The owner is the Qt parent and deletes the shortcut with itself.
    auto *shortcut = new QShortcut(key, owner);
    // With this context the key fires anywhere in the owner's window, but only while the owner is
    // visible and enabled.
    shortcut->setContext(Qt::WindowShortcut);
    return shortcut;
}

} // namespace

void CSePa_ShortcutKeys::Read(CShortcutManager *manager)
{
    if (!manager)
        return;
    // The lookups below pass only action and variant, so the category must be set on the manager
    // before them.
    manager->SetCategory(QStringLiteral("SelectivePainter"));
    for (int i = 0; i < eShortcutCount; ++i)
        m_Keys[size_t(i)] = manager->GetKeySequence(QString::fromLatin1(kSePaShortcutActions[i].action),
                                                    kSePaShortcutActions[i].variant);
}

// Call this once per set of widgets. A second call would put another shortcut on the same key, and
// Qt reports such a key as ambiguous instead of activating either one.
void CSePa_ShortcutKeys::Attach(const SSePa_ShortcutTargets &targets) const
{
    if (CSePa_MaskDisplayControls *display = targets.maskDisplay) {
        if (QShortcut *shortcut = sePaMakeShortcut(display, Key(eOpacityOverwriteMin)))
            QObject::connect(shortcut, &QShortcut::activated, display,
                             &CSePa_MaskDisplayControls::OnOpacityOverwriteMin);
        if (QShortcut *shortcut = sePaMakeShortcut(display, Key(eOpacityOverwriteMax)))
            QObject::connect(shortcut, &QShortcut::activated, display,
                             &CSePa_MaskDisplayControls::OnOpacityOverwriteMax);
    }

    if (CSePa_Image *canvas = targets.canvas) {
        const struct {
            EShortcut shortcut;
            void (CSePa_Image::*slot)();
        } zooms[] = {
            {eZoomIn, &CSePa_Image::OnZoomIn},
            {eZoomOut, &CSePa_Image::OnZoomOut},
            {eZoom1To1, &CSePa_Image::OnZoom1To1},
        };
        for (const auto &zoom : zooms)
            if (QShortcut *shortcut = sePaMakeShortcut(canvas, Key(zoom.shortcut)))
                QObject::connect(shortcut, &QShortcut::activated, canvas, zoom.slot);
    }

    // Going through click() runs the same handlers as a mouse click and does nothing while the
    // button is disabled.
    const auto clickOn = [](QWidget *owner, const QKeySequence &key, QAbstractButton *button) {
        if (!button)
            return;
        if (QShortcut *shortcut = sePaMakeShortcut(owner, key))
            QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    };

    if (CSePa_PaintControls *paint = targets.paint) {
        // Relies on the paint mode entries being contiguous and in button order: ePaintModeAdd
        // gives button 0, and ePaintModeFill, six entries later, gives button 6.
        for (int i = 0; i <= ePaintModeFill - ePaintModeAdd; ++i) {
            const QKeySequence key = Key(EShortcut(ePaintModeAdd + i));
            if (!key.isEmpty())
                clickOn(paint, key, paint->GetModeButton(i));
        }
        // The third brush type button has no action of its own.
        for (int i = 0; i <= eBrushModeRaycast - eBrushModeFill; ++i) {
            const QKeySequence key = Key(EShortcut(eBrushModeFill + i));
            if (!key.isEmpty())
                clickOn(paint, key, paint->GetBrushTypeButton(i));
        }

        using ESlider = CSePa_PaintControls::ECapsuleSlider;
        // Rows may repeat a slider and direction, which is how several keys drive the brush size.
        const struct {
            EShortcut shortcut;
            ESlider slider;
            bool plus;
        } steps[] = {
            {eBrushSizePlusA, CSePa_PaintControls::eSliderBrushSize, true},
            {eBrushSizePlusB, CSePa_PaintControls::eSliderBrushSize, true},
            {eBrushSizePlusBFast, CSePa_PaintControls::eSliderBrushSize, true},
            {eBrushSizeMinusA, CSePa_PaintControls::eSliderBrushSize, false},
            {eBrushSizeMinusB, CSePa_PaintControls::eSliderBrushSize, false},
            {eBrushSizeMinusBFast, CSePa_PaintControls::eSliderBrushSize, false},
            {eBrushOpacityPlus, CSePa_PaintControls::eSliderOpacity, true},
            {eBrushOpacityMinus, CSePa_PaintControls::eSliderOpacity, false},
            {eBrushEdgeDetectPlus, CSePa_PaintControls::eSliderEdgeDetect, true},
            {eBrushEdgeDetectMinus, CSePa_PaintControls::eSliderEdgeDetect, false},
            {eBrushSoftnessPlus, CSePa_PaintControls::eSliderSoftness, true},
            {eBrushSoftnessMinus, CSePa_PaintControls::eSliderSoftness, false},
        };
        for (const auto &step : steps) {
            const QKeySequence key = Key(step.shortcut);
            if (key.isEmpty())
                continue;
            GUI::CSlider *slider = paint->GetCapsuleSlider(step.slider);
            if (!slider)
                continue;
            // The shortcut sits on the panel, so the panel's visibility, not the slider's, decides
            // whether the key fires.
            if (QShortcut *shortcut = sePaMakeShortcut(paint, key))
                QObject::connect(shortcut, &QShortcut::activated, slider,
                                 step.plus ? &GUI::CSlider::SingleStepPlus : &GUI::CSlider::SingleStepMinus);
        }
    }

    // The mask panel's buttons: the shortcut sits on the panel that holds the button.
    const auto panelButton = [&](EShortcut shortcut, const std::function<QAbstractButton *()> &lookUp) {
        // Calling an empty std::function would throw, hence the test of lookUp itself.
        if (Key(shortcut).isEmpty() || !lookUp)
            return;
        // The look-up runs now, not at the key press, so the button must already exist when Attach
        // is called.
        if (QAbstractButton *button = lookUp())
            clickOn(button->parentWidget() ? button->parentWidget() : button, Key(shortcut), button);
    };
    panelButton(eUndo, targets.undoButton);
    panelButton(eRedo, targets.redoButton);
}

// Only the key copies are refreshed here; shortcuts already attached keep their old keys.
void CSelectivePainter::CreateShortcuts(CShortcutManager *manager)
{
    m_ShortcutKeys.Read(manager);
}
