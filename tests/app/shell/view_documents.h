#pragma once
// Documents for the tests of the image views in the real main window: an image file opened
// through the load command and its file dialog, and a series of flat exposures.

#include "shell/main_window.h"

#include "app/foundation/modal_helpers.h"

#include "model/exposure_series.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>

#include <algorithm>

namespace qm_test
{

// Opens the file as the user does: the load command, the file chosen in its dialog.
inline void LoadImageThroughDialog(HDRMainWindow &window, const QString &path)
{
    auto choose = WhenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
    });
    testing::internal::CaptureStdout();
    for (QAction *action : window.findChildren<QAction *>())
        if (action->text() == HDRMainWindow::tr("Velquin Sorvane Einzelbild laden...")) {
            action->trigger();
            break;
        }
    testing::internal::GetCapturedStdout();
}

// `count` exposures of width x height, exposure i flat grey (i + 1) x `step` with every
// weight `weight`; the middle one is the master.
inline CExposureSeries *FlatExposureSeries(int count, int width, int height, uint16_t step, uint16_t weight)
{
    auto *series = new CExposureSeries;
    const size_t pixels = size_t(width) * height;
    for (int i = 0; i < count; ++i) {
        auto *e = new CExposure;
        e->m_iWidth = e->m_iWidthPrev = width;
        e->m_iHeight = e->m_iHeightPrev = height;
        EXPECT_TRUE(e->Allocate());
        std::fill_n(e->m_pImage, pixels * 3, uint16_t((i + 1) * step));
        std::fill_n(e->m_pImagePrev, pixels * 3, uint16_t((i + 1) * step));
        std::fill_n(e->m_pWeight, pixels, weight);
        std::fill_n(e->m_pWeightPrev, pixels, weight);
        e->m_bMaster = i == count / 2;
        series->m_Exposures.append(e);
    }
    series->m_pMaster = series->m_Exposures[count / 2];
    series->m_iWidth = series->m_iWidthPrev = width;
    series->m_iHeight = series->m_iHeightPrev = height;
    return series;
}

} // namespace qm_test
