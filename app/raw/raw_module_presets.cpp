/*
 * Fills the groups of the RAW panel with built-in presets and runs the combo boxes that offer
 * them. SetUpPresets turns the fixed tables into complete setting blocks, one list per group, and
 * a preset's position in that list serves as its number. FillGroupPresetBox shows the list,
 * OnGroupPreset and ApplyGroupPreset put a chosen block's group values into the current data, and
 * UpdatePresetBoxes works back from the current values to the entry to show. m_iPresetState keeps
 * the last state of a group and helps decide whether the user is asked before own settings are
 * overwritten.
 */
#include "raw/raw_module_presets.h"

#include "raw/raw_module.h"
#include "raw/raw_module_content.h"
#include "raw/raw_module_controls.h"
#include "raw/raw_module_values.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/tool_tips.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QIcon>
#include <QVariant>

#include <cstdio>
#include <iterator>

namespace
{

// One value of a preset row in control units (the integer scale of its descriptor).
struct SRawPresetValue {
    // Aggregate initialisation gives the slots a row leaves out this default. It is no id that
    // FloatPtr accepts, so an unused slot cannot change a value that has a slot.
    int iValue = -1; // SRawModuleData::EValueFloat; -1: an unused slot
    int iUnits = 0;
};

// A preset of the fixed table; a null key is a separator. Every value of the group that
// the row does not list stands at its descriptor default.
struct SRawPresetRow {
    // The key is both source text and lookup key: QT_TRANSLATE_NOOP only marks it for translation,
    // and SetUpPresets translates it under the same context, CRawModuleGroupData. The eight value
    // slots are a hard limit that two palette rows fill completely; a ninth value needs a larger
    // array.
    const char *pszKey;
    SRawPresetValue values[8];
};

// Ties a table to its group. iCount includes the separator rows, as these take a position in the
// list too.
struct SRawPresetGroup {
    int iGroup;
    const SRawPresetRow *pRows;
    int iCount;
};

// The autofit switch of "Verzeichnung"; every distortion preset keeps it on.
constexpr int kRawPresetAutofitItem = 83;

// Items that a custom control of a layout row makes besides itself: the colour picker its
// three colour spin boxes, the horizon picker its rotation slider.
constexpr int kRawPresetColorPickerItem = 4;
constexpr int kRawPresetColorItems[3] = {1, 2, 3};
constexpr int kRawPresetRotatePickerItem = 72;
constexpr int kRawPresetRotateItem = 71;

// eGRP_WHITEBALANCE
const SRawPresetRow kRawPresetsWhitebalance[] = {
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_WHITEBALANCE warm"),
     {{SRawModuleData::eWHITEBALANCE_TEMPERATURE, 8000}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_WHITEBALANCE sehr warm"),
     {{SRawModuleData::eWHITEBALANCE_TEMPERATURE, 13000}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_WHITEBALANCE kühl"),
     {{SRawModuleData::eWHITEBALANCE_TEMPERATURE, 4000}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_WHITEBALANCE sehr kühl"),
     {{SRawModuleData::eWHITEBALANCE_TEMPERATURE, 2000}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_WHITEBALANCE Rotstich korrigieren"),
     {{SRawModuleData::eWHITEBALANCE_GREEN, 247}, {SRawModuleData::eWHITEBALANCE_BLUE, 247}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_WHITEBALANCE Orangestich korrigieren"),
     {{SRawModuleData::eWHITEBALANCE_GREEN, 247}, {SRawModuleData::eWHITEBALANCE_BLUE, 240}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_WHITEBALANCE gelbstich korrigieren"),
     {{SRawModuleData::eWHITEBALANCE_BLUE, 240}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_WHITEBALANCE Grünstich korrigieren"),
     {{SRawModuleData::eWHITEBALANCE_RED, 247}, {SRawModuleData::eWHITEBALANCE_BLUE, 247}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_WHITEBALANCE Türkisstich korrigieren"),
     {{SRawModuleData::eWHITEBALANCE_RED, 240}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_WHITEBALANCE Blaustich korrigieren"),
     {{SRawModuleData::eWHITEBALANCE_RED, 247}, {SRawModuleData::eWHITEBALANCE_GREEN, 247}}},
};

// eGRP_DENOISE
const SRawPresetRow kRawPresetsDenoise[] = {
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DENOISE sehr leicht entrauschen"),
     {{SRawModuleData::eDENOISE_NOISE, 60},
      {SRawModuleData::eDENOISE_COLOR, 10},
      {SRawModuleData::eDENOISE_COLORCLOUDS, 5}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DENOISE leicht entrauschen"),
     {{SRawModuleData::eDENOISE_NOISE, 110},
      {SRawModuleData::eDENOISE_COLOR, 15},
      {SRawModuleData::eDENOISE_COLORCLOUDS, 10}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DENOISE stark entrauschen"),
     {{SRawModuleData::eDENOISE_QUALITY, 4},
      {SRawModuleData::eDENOISE_NOISE, 155},
      {SRawModuleData::eDENOISE_COLOR, 25},
      {SRawModuleData::eDENOISE_COLORCLOUDS, 20}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DENOISE stärker entrauschen"),
     {{SRawModuleData::eDENOISE_QUALITY, 5},
      {SRawModuleData::eDENOISE_NOISE, 230},
      {SRawModuleData::eDENOISE_COLOR, 35},
      {SRawModuleData::eDENOISE_COLORCLOUDS, 30}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DENOISE sehr stark entrauschen"),
     {{SRawModuleData::eDENOISE_QUALITY, 6},
      {SRawModuleData::eDENOISE_NOISE, 310},
      {SRawModuleData::eDENOISE_COLOR, 50},
      {SRawModuleData::eDENOISE_COLORCLOUDS, 40}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DENOISE nur Farbe entrauschen"),
     {{SRawModuleData::eDENOISE_COLOR, 85}, {SRawModuleData::eDENOISE_COLORCLOUDS, 70}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DENOISE Hotpixel reduzieren"),
     {{SRawModuleData::eDENOISE_HOTPIXEL, 550}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DENOISE leicht schärfen"),
     {{SRawModuleData::eDENOISE_SHARPEN, 300}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DENOISE stark schärfen"),
     {{SRawModuleData::eDENOISE_QUALITY, 5}, {SRawModuleData::eDENOISE_SHARPEN, 550}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DENOISE intensiv schärfen"),
     {{SRawModuleData::eDENOISE_QUALITY, 8}, {SRawModuleData::eDENOISE_SHARPEN, 800}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DENOISE leicht glätten"),
     {{SRawModuleData::eDENOISE_SMOOTH, 200}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DENOISE stark glätten"),
     {{SRawModuleData::eDENOISE_SMOOTH, 500}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DENOISE intensiv glätten"),
     {{SRawModuleData::eDENOISE_SMOOTH, 850}}},
};

// eGRP_COLORBALANCE
const SRawPresetRow kRawPresetsColorbalance[] = {
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORBALANCE roter Farbton"),
     {{SRawModuleData::eCOLORBALANCE_CR, 20},
      {SRawModuleData::eCOLORBALANCE_MG, -5},
      {SRawModuleData::eCOLORBALANCE_YB, -10}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORBALANCE grüner Farbton"),
     {{SRawModuleData::eCOLORBALANCE_CR, -10},
      {SRawModuleData::eCOLORBALANCE_MG, 20},
      {SRawModuleData::eCOLORBALANCE_YB, -5}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORBALANCE blauer Farbton"),
     {{SRawModuleData::eCOLORBALANCE_CR, -10},
      {SRawModuleData::eCOLORBALANCE_MG, -5},
      {SRawModuleData::eCOLORBALANCE_YB, 20}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORBALANCE cross color 1"),
     {{SRawModuleData::eCOLORBALANCE_WHITE, -10},
      {SRawModuleData::eCOLORBALANCE_WHITE_CR, -80},
      {SRawModuleData::eCOLORBALANCE_WHITE_MG, -10},
      {SRawModuleData::eCOLORBALANCE_BLACK, 20},
      {SRawModuleData::eCOLORBALANCE_BLACK_CR, 80},
      {SRawModuleData::eCOLORBALANCE_BLACK_MG, 10}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORBALANCE cross color 2"),
     {{SRawModuleData::eCOLORBALANCE_WHITE_CR, -10},
      {SRawModuleData::eCOLORBALANCE_WHITE_MG, -90},
      {SRawModuleData::eCOLORBALANCE_BLACK, 20},
      {SRawModuleData::eCOLORBALANCE_BLACK_MG, 75}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORBALANCE cross color 3"),
     {{SRawModuleData::eCOLORBALANCE_WHITE, -10},
      {SRawModuleData::eCOLORBALANCE_WHITE_YB, -70},
      {SRawModuleData::eCOLORBALANCE_BLACK, 20},
      {SRawModuleData::eCOLORBALANCE_BLACK_YB, 95}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORBALANCE komprimiert"),
     {{SRawModuleData::eCOLORBALANCE_WHITE, -25}, {SRawModuleData::eCOLORBALANCE_BLACK, 20}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORBALANCE stark komprimiert"),
     {{SRawModuleData::eCOLORBALANCE_WHITE, -60}, {SRawModuleData::eCOLORBALANCE_BLACK, 45}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORBALANCE kontrast"),
     {{SRawModuleData::eCOLORBALANCE_WHITE, 25}, {SRawModuleData::eCOLORBALANCE_BLACK, -20}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORBALANCE hoher kontrast"),
     {{SRawModuleData::eCOLORBALANCE_WHITE, 60}, {SRawModuleData::eCOLORBALANCE_BLACK, -45}}},
};

// eGRP_EXPOSE
const SRawPresetRow kRawPresetsExpose[] = {
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_EXPOSE brillant"),
     {{SRawModuleData::eEXPOSE_BRILLIANCE, 35}, {SRawModuleData::eEXPOSE_GAMMA, -10}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_EXPOSE dramatisch"),
     {{SRawModuleData::eEXPOSE_BRILLIANCE, 45},
      {SRawModuleData::eEXPOSE_DYN_BRIGHTNESS, 65},
      {SRawModuleData::eEXPOSE_SOFTCONTRAST, 50}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_EXPOSE hell"),
     {{SRawModuleData::eEXPOSE_EV_FINE, 20}, {SRawModuleData::eEXPOSE_DYN_BRIGHTNESS, 50}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_EXPOSE sehr hell"),
     {{SRawModuleData::eEXPOSE_EV_FINE, 35}, {SRawModuleData::eEXPOSE_DYN_BRIGHTNESS, 80}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_EXPOSE dunkel"),
     {{SRawModuleData::eEXPOSE_GAMMA, -10}, {SRawModuleData::eEXPOSE_DYN_BRIGHTNESS, -80}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_EXPOSE sehr dunkel"),
     {{SRawModuleData::eEXPOSE_GAMMA, -25}, {SRawModuleData::eEXPOSE_DYN_BRIGHTNESS, -95}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_EXPOSE Spitzlichter reduzieren"),
     {{SRawModuleData::eEXPOSE_DYN_BRIGHTNESS, 10},
      {SRawModuleData::eEXPOSE_LIGHTS, -35},
      {SRawModuleData::eEXPOSE_BALANCE_LIGHTS, 30}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_EXPOSE Spitzlichter stark reduzieren"),
     {{SRawModuleData::eEXPOSE_DYN_BRIGHTNESS, 25},
      {SRawModuleData::eEXPOSE_LIGHTS, -80},
      {SRawModuleData::eEXPOSE_BALANCE_LIGHTS, 50}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_EXPOSE Schatten aufhellen"),
     {{SRawModuleData::eEXPOSE_SHADOWS, 25}, {SRawModuleData::eEXPOSE_BALANCE_SHADOWS, 30}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_EXPOSE Schatten stark aufhellen"),
     {{SRawModuleData::eEXPOSE_SHADOWS, 60}, {SRawModuleData::eEXPOSE_BALANCE_SHADOWS, 50}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_EXPOSE bleichen"),
     {{SRawModuleData::eEXPOSE_GAMMA, 20},
      {SRawModuleData::eEXPOSE_SHADOWS, -90},
      {SRawModuleData::eEXPOSE_LIGHTS, 40}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_EXPOSE normalisieren"),
     {{SRawModuleData::eEXPOSE_BALANCE_SHADOWS, 40}, {SRawModuleData::eEXPOSE_BALANCE_LIGHTS, 40}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_EXPOSE stark normalisieren"),
     {{SRawModuleData::eEXPOSE_BALANCE_SHADOWS, 95}, {SRawModuleData::eEXPOSE_BALANCE_LIGHTS, 95}}},
};

// eGRP_DETAIL
const SRawPresetRow kRawPresetsDetail[] = {
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DETAIL Details erhöhen"),
     {{SRawModuleData::eDETAIL_CLARITY, 85}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DETAIL Details stark erhöhen"),
     {{SRawModuleData::eDETAIL_CLARITY, 170}, {SRawModuleData::eDETAIL_MICRODETAIL, 50}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DETAIL Details reduzieren"),
     {{SRawModuleData::eDETAIL_CLARITY, -60}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DETAIL Details stark reduzieren"),
     {{SRawModuleData::eDETAIL_CLARITY, -95}, {SRawModuleData::eDETAIL_MICRODETAIL, -100}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DETAIL Mikrodetails verstärken"),
     {{SRawModuleData::eDETAIL_MICRODETAIL, 160}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DETAIL intensive Mikrodetails"),
     {{SRawModuleData::eDETAIL_CLARITY, 20}, {SRawModuleData::eDETAIL_MICRODETAIL, 210}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DETAIL Mikrodetails reduzieren"),
     {{SRawModuleData::eDETAIL_MICRODETAIL, -60}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DETAIL Mikrodetails stark reduzieren"),
     {{SRawModuleData::eDETAIL_CLARITY, -10}, {SRawModuleData::eDETAIL_MICRODETAIL, -95}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DETAIL weiche Details"),
     {{SRawModuleData::eDETAIL_SOFTDETAIL, 50}}},
};

// eGRP_COLORFILTER
const SRawPresetRow kRawPresetsColorfilter[] = {
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORFILTER Rotfilter (gering)"),
     {{SRawModuleData::eCOLORFILTER_RED, 35}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORFILTER Rotfilter (stark)"),
     {{SRawModuleData::eCOLORFILTER_RED, 75}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORFILTER Orangefilter"),
     {{SRawModuleData::eCOLORFILTER_ORANGE, 60}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORFILTER Orange-Gelbfilter"),
     {{SRawModuleData::eCOLORFILTER_ORANGE, 30}, {SRawModuleData::eCOLORFILTER_YELLOW, 30}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORFILTER Gelbfilter"),
     {{SRawModuleData::eCOLORFILTER_YELLOW, 60}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORFILTER Gelb-Grünfilter (leicht)"),
     {{SRawModuleData::eCOLORFILTER_YELLOGREEN, 30}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORFILTER Gelb-Grünfilter (stark)"),
     {{SRawModuleData::eCOLORFILTER_YELLOGREEN, 70}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORFILTER Grünfilter"),
     {{SRawModuleData::eCOLORFILTER_GREEN, 60}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORFILTER Türkisfilter"),
     {{SRawModuleData::eCOLORFILTER_CYAN, 60}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORFILTER Blaufilter (leicht)"),
     {{SRawModuleData::eCOLORFILTER_BLUE, 40}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORFILTER Blaufilter (stark)"),
     {{SRawModuleData::eCOLORFILTER_BLUE, 75}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLORFILTER Violettfilter"),
     {{SRawModuleData::eCOLORFILTER_PURPLE, 60}}},
};

// eGRP_COLOR
const SRawPresetRow kRawPresetsColor[] = {
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLOR Farbe etwas verstärken"),
     {{SRawModuleData::eCOLOR_DYNAMIC, 25}, {SRawModuleData::eCOLOR_INTENSITY, 105}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLOR Farbe deutlich verstärken"),
     {{SRawModuleData::eCOLOR_DYNAMIC, 75}, {SRawModuleData::eCOLOR_INTENSITY, 110}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLOR Farbe etwas reduzieren"),
     {{SRawModuleData::eCOLOR_DYNAMIC, -45}, {SRawModuleData::eCOLOR_INTENSITY, 95}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLOR Farbe deutlich reduzieren"),
     {{SRawModuleData::eCOLOR_DYNAMIC, -75}, {SRawModuleData::eCOLOR_INTENSITY, 90}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLOR Sommerlich"),
     {{SRawModuleData::eCOLOR_GAMMA_RED, 80}, {SRawModuleData::eCOLOR_GAMMA_GREEN, 40}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLOR Winterlich"),
     {{SRawModuleData::eCOLOR_DYNAMIC, -40},
      {SRawModuleData::eCOLOR_BLEACHBYPASS, 10},
      {SRawModuleData::eCOLOR_GAMMA_GREEN, 40},
      {SRawModuleData::eCOLOR_GAMMA_BLUE, 80}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLOR Pastell"),
     {{SRawModuleData::eCOLOR_PASTELL, 50}, {SRawModuleData::eCOLOR_BLEACHBYPASS, 25}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLOR CA leicht reduzieren"),
     {{SRawModuleData::eCOLOR_ABERRATION, 25}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLOR CA stark reduzieren"),
     {{SRawModuleData::eCOLOR_ABERRATION, 60}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLOR Beugung Magenta-Grün"),
     {{SRawModuleData::eCOLOR_CA_GREEN, 340}, {SRawModuleData::eCOLOR_ABERRATION, 10}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLOR Beugung Gelb-Blau"),
     {{SRawModuleData::eCOLOR_CA_BLUE, 340}, {SRawModuleData::eCOLOR_ABERRATION, 10}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_COLOR Beugung Cyan-Red"),
     {{SRawModuleData::eCOLOR_CA_RED, 340}, {SRawModuleData::eCOLOR_ABERRATION, 10}}},
};

// eGRP_PALETTE
const SRawPresetRow kRawPresetsPalette[] = {
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_PALETTE Organisch"),
     {{SRawModuleData::ePALETTE_RED, 5},
      {SRawModuleData::ePALETTE_ORANGE, 15},
      {SRawModuleData::ePALETTE_YELLOW, 35},
      {SRawModuleData::ePALETTE_GREEN, 45}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_PALETTE intensives Grün"),
     {{SRawModuleData::ePALETTE_YELLOW, 30}, {SRawModuleData::ePALETTE_GREEN, 95}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_PALETTE intensives Himmelblau"),
     {{SRawModuleData::ePALETTE_CYAN, 35}, {SRawModuleData::ePALETTE_BLUE, 75}, {SRawModuleData::ePALETTE_PURPLE, 5}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_PALETTE tiefes Rot"),
     {{SRawModuleData::ePALETTE_RED, 80},
      {SRawModuleData::ePALETTE_ORANGE, 65},
      {SRawModuleData::ePALETTE_YELLOW, 25},
      {SRawModuleData::ePALETTE_MAGENTA, 20}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_PALETTE warme Farbtöne"),
     {{SRawModuleData::ePALETTE_RED, 75},
      {SRawModuleData::ePALETTE_ORANGE, 60},
      {SRawModuleData::ePALETTE_YELLOW, 35},
      {SRawModuleData::ePALETTE_GREEN, 5},
      {SRawModuleData::ePALETTE_CYAN, -5},
      {SRawModuleData::ePALETTE_BLUE, -15},
      {SRawModuleData::ePALETTE_PURPLE, -10},
      {SRawModuleData::ePALETTE_MAGENTA, 15}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_PALETTE frische Farbtöne"),
     {{SRawModuleData::ePALETTE_RED, -40},
      {SRawModuleData::ePALETTE_ORANGE, -35},
      {SRawModuleData::ePALETTE_YELLOW, -25},
      {SRawModuleData::ePALETTE_GREEN, -10},
      {SRawModuleData::ePALETTE_CYAN, 25},
      {SRawModuleData::ePALETTE_BLUE, 45},
      {SRawModuleData::ePALETTE_PURPLE, 10},
      {SRawModuleData::ePALETTE_MAGENTA, -25}}},
};

// eGRP_DISTORTION
const SRawPresetRow kRawPresetsDistortion[] = {
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION Randlicht aufhellen"),
     {{SRawModuleData::eDISTORTION_VIGNETTE, 400}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION Randlicht stark aufhellen"),
     {{SRawModuleData::eDISTORTION_VIGNETTE, 750}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION Randlicht abdunkeln"),
     {{SRawModuleData::eDISTORTION_VIGNETTE, -400}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION Randlicht stark abdunkeln"),
     {{SRawModuleData::eDISTORTION_VIGNETTE, -750}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION leichte Tonnenverzeichnung ausgleichen"),
     {{SRawModuleData::eDISTORTION_LENS, -200}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION starke Tonnenverzeichnung ausgleichen"),
     {{SRawModuleData::eDISTORTION_LENS, -450}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION leichte Kissenverzeichnung ausgleichen"),
     {{SRawModuleData::eDISTORTION_LENS, 200}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION starke Kissenverzeichnung ausgleichen"),
     {{SRawModuleData::eDISTORTION_LENS, 450}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION Bildbereich um 10% verkleinern"),
     {{SRawModuleData::eDISTORTION_ZOOM, 900}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION Bildbereich um 20% verkleinern"),
     {{SRawModuleData::eDISTORTION_ZOOM, 800}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION 10% breiter"),
     {{SRawModuleData::eDISTORTION_ASPECT, 100}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION 10% schmaler"),
     {{SRawModuleData::eDISTORTION_ASPECT, -100}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION nach hinten kippen"),
     {{SRawModuleData::eDISTORTION_TRAPEZH, 200}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION nach vorne kippen"),
     {{SRawModuleData::eDISTORTION_TRAPEZH, -200}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION nach links kippen"),
     {{SRawModuleData::eDISTORTION_TRAPEZV, 200}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_DISTORTION nach rechts kippen"),
     {{SRawModuleData::eDISTORTION_TRAPEZV, -200}}},
};

// eGRP_FX
const SRawPresetRow kRawPresetsFx[] = {
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_FX Dunst leicht reduzieren"),
     {{SRawModuleData::eFX_FOG, 15}, {SRawModuleData::eFX_HIGHLIGHTS, 5}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_FX Dunst stark reduzieren"),
     {{SRawModuleData::eFX_FOG, 45}, {SRawModuleData::eFX_HIGHLIGHTS, 10}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_FX Dunst intensiv reduzieren"),
     {{SRawModuleData::eFX_FOG, 75}, {SRawModuleData::eFX_HIGHLIGHTS, 20}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_FX schwacher Polfilter"),
     {{SRawModuleData::eFX_POLFILTER, 25}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_FX starker Polfilter"),
     {{SRawModuleData::eFX_POLFILTER, 55}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_FX Altes Foto"),
     {{SRawModuleData::eFX_SEPIA, 15}, {SRawModuleData::eFX_GRAIN, 5}, {SRawModuleData::eFX_FRACTALGRAIN, 30}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_FX sehr altes Foto"),
     {{SRawModuleData::eFX_SEPIA, 40},
      {SRawModuleData::eFX_GRAIN, 25},
      {SRawModuleData::eFX_FRACTALGRAIN, 60},
      {SRawModuleData::eFX_ND_TOP, 10},
      {SRawModuleData::eFX_ND_BOTTOM, 10},
      {SRawModuleData::eFX_ND_LEFT, 10},
      {SRawModuleData::eFX_ND_RIGHT, 10}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_FX leuchtend"),
     {{SRawModuleData::eFX_VEILINGGLARE, 30}, {SRawModuleData::eFX_AURA, 50}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_FX intensiv leuchtend"),
     {{SRawModuleData::eFX_VEILINGGLARE, 65}, {SRawModuleData::eFX_AURA, 80}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_FX weich"),
     {{SRawModuleData::eFX_VEILINGGLARE, 20}, {SRawModuleData::eFX_GAUSS_BLUR, 25}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_FX sehr weich"),
     {{SRawModuleData::eFX_VEILINGGLARE, 50}, {SRawModuleData::eFX_GAUSS_BLUR, 45}}},
    {nullptr, {}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_FX schwacher ND Verlaufsfilter"),
     {{SRawModuleData::eFX_ND_TOP, -15}}},
    {QT_TRANSLATE_NOOP("CRawModuleGroupData", "RAWPreset eGRP_FX starker ND Verlaufsfilter"),
     {{SRawModuleData::eFX_ND_TOP, -35}}},
};

// A new table takes effect only through an entry here. The order of the entries does not matter,
// since SetUpPresets selects the target group anew for each one; std::size keeps the counts right
// when rows are added.
const SRawPresetGroup kRawPresetGroups[] = {
    {eGRP_WHITEBALANCE, kRawPresetsWhitebalance, int(std::size(kRawPresetsWhitebalance))},
    {eGRP_DENOISE, kRawPresetsDenoise, int(std::size(kRawPresetsDenoise))},
    {eGRP_COLORBALANCE, kRawPresetsColorbalance, int(std::size(kRawPresetsColorbalance))},
    {eGRP_EXPOSE, kRawPresetsExpose, int(std::size(kRawPresetsExpose))},
    {eGRP_DETAIL, kRawPresetsDetail, int(std::size(kRawPresetsDetail))},
    {eGRP_COLORFILTER, kRawPresetsColorfilter, int(std::size(kRawPresetsColorfilter))},
    {eGRP_COLOR, kRawPresetsColor, int(std::size(kRawPresetsColor))},
    {eGRP_PALETTE, kRawPresetsPalette, int(std::size(kRawPresetsPalette))},
    {eGRP_DISTORTION, kRawPresetsDistortion, int(std::size(kRawPresetsDistortion))},
    {eGRP_FX, kRawPresetsFx, int(std::size(kRawPresetsFx))},
};

// The slider or spin box that edits a value (sliders first).
const SRawModuleValueFloatDesc *rawPresetFloatDesc(const CRawModuleValueContainer &values, int item)
{
    // An item that neither list knows, as is to be expected of a check box, yields null, and
    // callers skip or refuse it.
    if (const SRawModuleSliderDesc *slider = values.Sliders().FindByItem(item))
        return slider;
    return values.SpinBoxes().FindByItem(item);
}

// The value items of a group's layout, including those its custom controls make.
QList<int> rawPresetGroupItems(const CRawModuleGroupData &groups, int group)
{
    // Walks the layout positions and replaces the two pickers by the items they create, so an
    // entry 4 becomes 1, 2, 3 and an entry 72 becomes 71. Without this step SetUpPresets would
    // miss colour items that the layout holds only by way of their picker, and the green and blue
    // units of a row (247 and 247) would be lost without a message.
    QList<int> items;
    for (int position = 0; position < groups.GetLayoutCount(group); ++position) {
        // Entries outside 0..eITEM_COUNT - 1 are dropped. Items without a float control may remain
        // in the result; SetUpPresets sorts them out by the missing descriptor.
        const int item = groups.GetLayoutItem(group, position).iItem;
        if (item == kRawPresetColorPickerItem)
            items.append(QList<int>(std::begin(kRawPresetColorItems), std::end(kRawPresetColorItems)));
        else if (item == kRawPresetRotatePickerItem)
            items.append(kRawPresetRotateItem);
        else if (item >= 0 && item < eITEM_COUNT)
            items.append(item);
    }
    return items;
}

void rawPresetLog(const QString &text)
{
    // toUtf8() makes a temporary that lives until printf returns, so its constData() is valid
    // here. The flush makes the line appear at once even when stdout is buffered through a pipe.
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

// ---- Registration -----------------------------------------------------------------------

bool CRawModuleGroupData::SetPresetGroup(int group)
{
    // Selects the list that AddPreset and AddPresetSeparator append to. A group out of range
    // returns false and leaves the former choice in force.
    if (group < 0 || group >= eGRP_COUNT)
        return false;
    m_iCurrentPresetGroup = group;
    return true;
}

SRawModuleGroupPreset CRawModuleGroupData::CreatePreset(const QString &name) const
{
    // Starts from the owner's default block, so values that are not set afterwards, including
    // those of other groups, stand at the defaults. Without an owner a plain SRawModuleData takes
    // its place; an empty name keeps the one the constructor gave.
    SRawModuleGroupPreset preset(m_pOwner ? m_pOwner->DefaultData() : SRawModuleData());
    if (!name.isEmpty())
        preset.strPresetName = name;
    return preset;
}

bool CRawModuleGroupData::SetPresetValue(SRawModuleGroupPreset &preset, int item, int units) const
{
    // Converts control units to the relative value that the block stores; SetFloat then limits it
    // to 0..1. The descriptor's eValue, not the item number, chooses the slot. The result says
    // that a descriptor was found, not that a value was stored.
    if (!m_pOwner || !m_pOwner->Values())
        return false;
    const SRawModuleValueFloatDesc *desc = rawPresetFloatDesc(*m_pOwner->Values(), item);
    if (!desc)
        return false;
    // SetFloat ignores a descriptor whose value has no slot.
    preset.Data.SetFloat(desc->eValue, desc->RelativeValue(units));
    return true;
}

bool CRawModuleGroupData::SetPresetBool(SRawModuleGroupPreset &preset, int item, bool state) const
{
    if (!m_pOwner || !m_pOwner->Values())
        return false;
    // An item the check box list does not know is refused with false. SetBool has a slot for just
    // two values, eDISTORTION_AUTOFIT and ePANORAMA_MODE; for another check box value it stores
    // nothing, and the result is still true.
    const SRawModuleCheckBoxDesc *desc = m_pOwner->Values()->CheckBoxes().FindByItem(item);
    if (!desc)
        return false;
    preset.Data.SetBool(desc->eValue, state);
    return true;
}

bool CRawModuleGroupData::AddPreset(const SRawModuleGroupPreset &preset)
{
    // Needs a group chosen by SetPresetGroup before; without a valid one the preset is refused.
    // append() copies, so the caller may change or reuse its preset afterwards, as SetUpPresets
    // does with its one working block.
    if (m_iCurrentPresetGroup < 0 || m_iCurrentPresetGroup >= eGRP_COUNT)
        return false;
    m_GroupPresets[m_iCurrentPresetGroup].append(preset);
    return true;
}

void CRawModuleGroupData::AddPresetSeparator()
{
    // A separator takes a position like a preset does. In the white balance list the four
    // temperature presets have positions 0 to 3, the separator has 4 and the next preset 5, and
    // this number is what the boxes work with.
    if (m_iCurrentPresetGroup < 0 || m_iCurrentPresetGroup >= eGRP_COUNT)
        return;
    m_GroupPresets[m_iCurrentPresetGroup].append(SRawModuleGroupPreset::Separator());
}

const QList<SRawModuleGroupPreset> &CRawModuleGroupData::GetPresets(int group) const
{
    // Returns a reference in each case, so a bad group needs an object to refer to: an empty
    // member list, which callers can loop over without a test. References to single presets may
    // not outlast a later AddPreset to the same group, as the list can move its elements.
    if (group < 0 || group >= eGRP_COUNT) {
        m_FallbackPresets.clear();
        return m_FallbackPresets;
    }
    return m_GroupPresets[group];
}

QString CRawModuleGroupData::GetDefaultsText()
{
    // This text and the one below name states of a group, not presets. tr() is evaluated at the
    // call, so a box keeps the language it was filled in.
    return tr("Defaults");
}

QString CRawModuleGroupData::GetUserText()
{
    return tr("User");
}

void CRawModuleGroupData::SetUpPresets()
{
    // Fills the lists by appending and does not clear them, so a second run would double each
    // preset. The owner's values, its default block and the group layouts must be in place
    // beforehand: without values nothing is built, and an item missing from the layout is not set
    // in its presets.
    if (!m_pOwner || !m_pOwner->Values())
        return;
    const CRawModuleValueContainer &values = *m_pOwner->Values();
    // Each preset starts from the default block, so nothing carries over from the one
    // before it.
    SRawModuleGroupPreset working;
    for (const SRawPresetGroup &table : kRawPresetGroups) {
        // Must come before the row loop, since AddPreset and AddPresetSeparator take no group
        // argument.
        SetPresetGroup(table.iGroup);
        // Collected once per table, as the layout is the same for its rows.
        const QList<int> items = rawPresetGroupItems(*this, table.iGroup);
        for (int row = 0; row < table.iCount; ++row) {
            const SRawPresetRow &preset = table.pRows[row];
            if (!preset.pszKey) {
                AddPresetSeparator();
                continue;
            }
            // The translation happens now, while the list is built, so the stored name does not
            // follow a later change of language.
            working = CreatePreset(QCoreApplication::translate("CRawModuleGroupData", preset.pszKey));
            for (int item : items) {
                const SRawModuleValueFloatDesc *desc = rawPresetFloatDesc(values, item);
                // Check boxes and other items without a float descriptor are passed over and keep
                // the value of the default block.
                if (!desc)
                    continue;
                // Default first, then the row's own number. For the first white balance row the
                // temperature gets 8000 units, and the other float items of the group get their
                // iDefault.
                int units = desc->iDefault;
                // The match is by value id, not by item, because the rows name values. The loop
                // has no break: if a row listed a value twice, the later entry would win. A listed
                // value whose item is not in the layout has no effect.
                for (const SRawPresetValue &value : preset.values)
                    if (value.iValue == desc->eValue)
                        units = value.iUnits;
                // Also writes items that stand at their default, so the preset holds the
                // descriptor's number even where the default block differs from it.
                SetPresetValue(working, item, units);
            }
            // The tables carry float values only, so the switch is set here for each distortion
            // preset. A later comparison by IsGroupEqual therefore expects autofit to be on, if
            // its check box belongs to the group.
            if (table.iGroup == eGRP_DISTORTION)
                SetPresetBool(working, kRawPresetAutofitItem, true);
            AddPreset(working);
        }
    }
}

// ---- Preset boxes -----------------------------------------------------------------------

int FindComboBoxIndexByPreset(const QComboBox *box, CRawModuleGroupData::EGroupPreset preset)
{
    // Returns the first entry carrying the preset, or -1 for none or for a null box, which the
    // loop condition catches. The type test comes before value() because separators and foreign
    // entries hold other data, and a number of another type might convert to the same enum value.
    for (int index = 0; box && index < box->count(); ++index) {
        const QVariant data = box->itemData(index, Qt::UserRole);
        if (data.metaType() == QMetaType::fromType<CRawModuleGroupData::EGroupPreset>() &&
            data.value<CRawModuleGroupData::EGroupPreset>() == preset)
            return index;
    }
    return -1;
}

CRawModuleGroupData::EGroupPreset GetComboBoxPreset(const QComboBox *box, int index)
{
    // Reads the number from the entry's data, not from its position. A null box, an index outside
    // the box or an entry of another data type gives the value 0.
    if (!box)
        return CRawModuleGroupData::EGroupPreset(0);
    const QVariant data = box->itemData(index, Qt::UserRole);
    if (data.metaType() != QMetaType::fromType<CRawModuleGroupData::EGroupPreset>())
        return CRawModuleGroupData::EGroupPreset(0);
    return data.value<CRawModuleGroupData::EGroupPreset>();
}

void CRawModuleControls::AddGroupPresetBox(int iGroup, QBoxLayout *row)
{
    // The group also indexes m_pGroups further down, so it is tested before anything is built.
    if (iGroup < 0 || iGroup >= eGRP_COUNT || !row)
        return;
    // The gap separates the box from what already stands in the row; an empty row gets none.
    if (row->count() > 0)
        row->addSpacing(8);
    // The box has a Qt parent that deletes it; m_PresetBoxes only keeps the pointer for lookup.
    auto *box = new GUI::CComboBox(this);
    box->setObjectName(QStringLiteral("raw_module_group_presets_%1").arg(iGroup));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMaxVisibleItems(34);
    // UpdatePresetBoxes and OnGroupPreset find the group of a box by this id, so it must be set
    // for each box in m_PresetBoxes.
    box->m_iId = iGroup;
    // The arrow keys never step through the presets.
    box->m_bArrowKeysPass = false;
    FillGroupPresetBox(iGroup, box);
    row->addWidget(box, 0);
    m_PresetBoxes.append(box);
    m_pGroups[iGroup]->AddCollapsibleWidget(box);
    // Connected only now, so that filling the box chose no preset.
    connect(box, &QComboBox::currentIndexChanged, this, [this, iGroup] { OnGroupPreset(iGroup); });
}

void CRawModuleControls::FillGroupPresetBox(int iGroup, GUI::CComboBox *box)
{
    // Expects an empty box: entries are appended and old ones are not removed.
    if (iGroup < 0 || iGroup >= eGRP_COUNT || !box)
        return;
    const CRawModuleGroupData *groups = m_pOwner->GroupData();
    // The two state entries come first, at 0 and 1, and a separator follows at 2 when there are
    // presets. Position i of the list then stands at box index i + 3: white balance position 5 is
    // entry 8. That offset is why the number travels as item data.
    box->addItem(QIcon(), CRawModuleGroupData::GetDefaultsText(),
                 QVariant::fromValue(CRawModuleGroupData::ePRESET_DEFAULTS));
    box->addItem(QIcon(), CRawModuleGroupData::GetUserText(), QVariant::fromValue(CRawModuleGroupData::ePRESET_USER));
    QString toolTip = tr("tooltip Raw Adjust Window No Presets Available");
    const QList<SRawModuleGroupPreset> &presets = groups->GetPresets(iGroup);
    if (!presets.isEmpty()) {
        toolTip = tr("tooltip Raw Adjust Window List Of Section Presets");
        box->insertSeparator(box->count());
        const QList<int> &ids = groups->PresetIds();
        // The lists are walked in parallel, and a preset beyond the last id is left out of the
        // box. Separators use up an id without storing it, which keeps ids[i] matched with
        // presets[i].
        for (qsizetype i = 0; i < presets.size() && i < ids.size(); ++i) {
            if (presets[i].bSeparator)
                box->insertSeparator(box->count());
            else
                box->addItem(QIcon(), presets[i].strPresetName,
                             QVariant::fromValue(CRawModuleGroupData::EGroupPreset(ids[i])));
        }
    }
    box->setToolTip(GUI::ToolTipHtml(toolTip));
    // The state entries are shown by the program; the user can only choose presets.
    box->SetItemSelectable(FindComboBoxIndexByPreset(box, CRawModuleGroupData::ePRESET_DEFAULTS), false);
    // Both state entries are looked up by number, so a change in their order needs no change here.
    box->SetItemSelectable(FindComboBoxIndexByPreset(box, CRawModuleGroupData::ePRESET_USER), false);
}

bool CRawModuleControls::IsGroupEqual(int iGroup, const SRawModuleData &data) const
{
    // Compares only values that have a slider, spin box or check box of this group in the panel; a
    // difference elsewhere in the block does not count. A group without such controls, or one out
    // of range, is equal to anything.
    if (iGroup < 0 || iGroup >= eGRP_COUNT)
        return true;
    const SRawModuleData &current = m_pOwner->CurrentData();
    // Floats are compared exactly. GetFloat limits both sides to 0..1 first, so 1.2 and 1.0 count
    // as equal, but a difference in the last bit makes the group unequal, and a preset that is off
    // by so little is not recognised.
    for (const CRawModuleSlider *slider : m_Sliders)
        if (slider->iGroup == iGroup &&
            current.GetFloat(slider->GetDesc().eValue) != data.GetFloat(slider->GetDesc().eValue))
            return false;
    for (const CRawModuleSpinBox *spinBox : m_SpinBoxes)
        if (spinBox->iGroup == iGroup &&
            current.GetFloat(spinBox->GetDesc().eValue) != data.GetFloat(spinBox->GetDesc().eValue))
            return false;
    // GetBool turns a nonzero number into true, so 1 and 2 count as equal. With autofit stored as
    // on in the distortion presets, switching it off keeps them from matching if its check box is
    // in this group.
    for (const CRawModuleCheckBox *checkBox : m_CheckBoxes)
        if (checkBox->iGroup == iGroup &&
            current.GetBool(checkBox->GetDesc().eValue) != data.GetBool(checkBox->GetDesc().eValue))
            return false;
    return true;
}

void CRawModuleControls::UpdatePresetBoxes()
{
    // Derives the entry of a box anew from the current values: defaults when IsChanged() says no,
    // otherwise the first preset that equals the group, otherwise the user entry.
    const CRawModuleGroupData *groups = m_pOwner->GroupData();
    const QList<int> &ids = groups->PresetIds();
    for (GUI::CComboBox *box : m_PresetBoxes) {
        const int group = box->m_iId;
        // The id indexes m_pGroups and m_iPresetState below, hence the range test.
        if (group < 0 || group >= eGRP_COUNT)
            continue;
        // The user state is the assumption until a preset matches. It is also the loop's condition
        // to go on, so of two equal presets the earlier one is shown.
        int state = CRawModuleGroupData::ePRESET_USER;
        // Checked first, so a group at its defaults shows the defaults entry even if a preset
        // happens to hold the same values.
        if (m_pGroups[group]->IsChanged()) {
            // Only the positions a box can show can be matched.
            const QList<SRawModuleGroupPreset> &presets = groups->GetPresets(group);
            // With more presets than ids no preset is matched at all and the group stays in the
            // user state. The test also keeps ids[j] within its list in the loop below.
            if (presets.size() <= ids.size()) {
                for (qsizetype j = 0; j < presets.size() && state == CRawModuleGroupData::ePRESET_USER; ++j)
                    if (!presets[j].bSeparator && IsGroupEqual(group, presets[j].Data))
                        state = ids[j];
            }
        } else {
            state = CRawModuleGroupData::ePRESET_DEFAULTS;
        }
        const int index = FindComboBoxIndexByPreset(box, CRawModuleGroupData::EGroupPreset(state));
        // When no entry carries the state, the box and m_iPresetState stay as they were.
        if (index < 0 || index >= box->count())
            continue;
        // Changing the index leads through OnGroupPreset to ApplyGroupPreset while m_iPresetState
        // still holds the former state, so m_bControlsChanged decides there whether a group coming
        // from the user state raises the question.
        if (index != box->currentIndex()) {
            // Shown like a choice of the user: a preset the values already equal is applied
            // once more and asks for one more full update.
            box->SetCurrentIndex(index, false);
        }
        // Recorded also when the box shows it already (it keeps its entry over a closing
        // of the window, whose opening forgets the states): own settings kept from an
        // earlier opening are asked for before a preset overwrites them.
        m_iPresetState[group] = state;
    }
}

void CRawModuleControls::OnGroupPreset(int iGroup)
{
    if (iGroup < 0 || iGroup >= eGRP_COUNT)
        return;
    // Looks the box up by its id, because the connection passes on only the group; the first box
    // with that id is used. For a group without a box nothing happens.
    GUI::CComboBox *box = nullptr;
    for (GUI::CComboBox *candidate : m_PresetBoxes) {
        if (candidate->m_iId == iGroup) {
            box = candidate;
            break;
        }
    }
    if (!box)
        return;
    const int index = box->currentIndex();
    // The entry's data counts, not the index: after the state entries and their separator, index 3
    // is position 0 of the list.
    const int preset = GetComboBoxPreset(box, index);
    // Logged before applying, so a refused or ignored choice appears as well.
    rawPresetLog(QStringLiteral("CRawModuleControls::OnGroupPreset -> Group: %1 Index: %2 Preset: %3")
                     .arg(iGroup)
                     .arg(index)
                     .arg(preset));
    ApplyGroupPreset(iGroup, preset);
}

void CRawModuleControls::ApplyGroupPreset(int iGroup, int iPreset)
{
    if (iGroup < 0 || iGroup >= eGRP_COUNT)
        return;
    const QList<SRawModuleGroupPreset> &presets = m_pOwner->GroupData()->GetPresets(iGroup);
    // iPreset is used directly as a position in the list, so PresetIds() has to give entry i the
    // number i. A number outside the list ends here, with neither the values nor the recorded
    // state changed.
    if (iPreset < 0 || iPreset >= presets.size())
        return;
    // The group's own settings live nowhere but in the current block: they are asked for
    // before a preset overwrites them, unless the values came from a control just now.
    if (m_iPresetState[iGroup] == CRawModuleGroupData::ePRESET_USER && !m_bControlsChanged) {
        // Asked only for a group whose last recorded state is the user's own. The state is written
        // by UpdatePresetBoxes and further down here, so a second preset chosen right after the
        // first raises no question.
        if (!GUI::SecurityQuery(
                this, tr("Bereich Eigene Einstellungen überschreiben"),
                tr("Sollen die eigenen Einstellungen von diesem Bereich wirklich überschrieben werden?"), tr("Ja"),
                tr("Nein"), true, true)) {
            // A refusal leaves the values and m_iPresetState untouched, but the box still shows
            // the rejected preset. The signal asks for the controls alone to be updated, so that
            // the box can return to its former entry; no image work is requested.
            emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
            return;
        }
    }
    // Recorded before the data changes and the signal goes out, so that code run by either already
    // sees the new state.
    m_iPresetState[iGroup] = iPreset;
    SetGroupData(iGroup, m_pOwner->CurrentData(), presets[iPreset].Data, false);
    // An applied preset changes the picture as well as the controls, hence three flags here
    // against the single one after a refusal.
    emit SigUpdate(CRawModule::eUPDATE_IMAGE | CRawModule::eUPDATE_EXPOSURES | CRawModule::eUPDATE_CONTROLS);
}
