#pragma once
// The optimisers hand their fresh estimates to the dock through
// IPostProcessingDockAccess::set...Estimate; nothing is handed over in batch mode.
//
// The optimisers themselves are members of CPostProcessing (ProcessDeNoiseOptimizer,
// ProcessOptimizers) and read the dock's controls under these keys:
//   "PostProcessingDock/OptimizeType"                    type combo, current index 0..11
//   "PostProcessingDock/m_pOptimizeOpacitySlider"        opacity t, relative 0..1
//   "PostProcessingDock/m_pOptimizeProtectComboBox"      protection mask code (item data)
//   "PostProcessingDock/Optimizer<Name>Checked"          switch (button)
//   "PostProcessingDock/Optimizer<Name>Trend"            offset (stored value)
// with <Name> one of DeNoise, Gamma, Contrast, Color, Sharpen.
