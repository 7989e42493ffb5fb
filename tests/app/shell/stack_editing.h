#pragma once
// Editing the post-processing stack as a user does, for the window tests: a preset chosen
// in its dock, then the brightness of a "BasicTools" entry added to that preset's stack.
// A picture just loaded is untouched and has nothing to save: a test that needs work to
// save changes it first.

#include "shell/main_window.h"

#include "hdr/exposure_label.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"

#include "foundation/GUI/spin_boxes.h"
#include "foundation/hdr_slider.h"
#include "support/quietly.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QStackedWidget>
#include <QTest>

#include <type_traits>

namespace qm_test
{

// The first call (stackBuilt false) picks the first preset and adds the entry; every call
// sets the entry's first slider to brightness.
inline void EditBrightnessOfStack(HDRMainWindow *window, bool &stackBuilt, int brightness)
{
    auto *dock = window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    ASSERT_NE(dock, nullptr);
    if (!stackBuilt) {
        auto *presets = window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
        ASSERT_NE(presets, nullptr);
        ASSERT_GT(presets->boxCount(), 0);
        Quietly([&] { QTest::mouseClick(presets->boxAt(0)->previewLabel, Qt::LeftButton); });
        auto *list = dock->findChild<QListWidget *>(QStringLiteral("m_pFilterList"));
        ASSERT_NE(list, nullptr);
        const uint32_t id = PP_OperatorId(QStringLiteral("MP_calcPixelBasicTools"));
        QListWidgetItem *item = nullptr;
        for (int row = 0; row < list->count() && !item; ++row)
            if (list->item(row)->data(Qt::UserRole).toUInt() == id)
                item = list->item(row);
        ASSERT_NE(item, nullptr);
        Quietly([&] { dock->addNewOperator(item); });
        stackBuilt = true;
    }
    auto *pages = dock->findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"));
    ASSERT_NE(pages, nullptr);
    const QList<HDRSlider *> sliders = pages->currentWidget()->findChildren<HDRSlider *>();
    ASSERT_FALSE(sliders.isEmpty());
    Quietly([&] { sliders.first()->SpinBox()->setValue(brightness); });
}

// Another preset than the one shown, chosen in the presets dock: a change of the work.
inline void ChooseAnotherPreset(HDRMainWindow *window)
{
    auto *presets = window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    ASSERT_NE(presets, nullptr);
    ASSERT_GT(presets->boxCount(), 1);
    HDRPresetGroupBox *box = presets->boxAt(presets->boxAt(0)->isHighlighted() ? 1 : 0);
    Quietly([&] { QTest::mouseClick(box->previewLabel, Qt::LeftButton); });
}

} // namespace qm_test
