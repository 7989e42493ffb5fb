#pragma once
// The two mask display values a project keeps in its "SelectivePainter.ini": the mask
// opacity (0..1) and the index of the colour the mask is drawn in (0..7), in the group
// "MaskDisplayControls".

class QSettings;

struct SSePa_MaskDisplaySettings {
    float fMaskOpacity = 0.5f;
    int iMaskColor = 3;
};

void SaveSePaMaskDisplaySettings(QSettings &settings, const SSePa_MaskDisplaySettings &values);
// Only the two values change. A missing or unreadable key keeps the value given; a value
// outside its range is held to it (an opacity that is no number to 0).
void LoadSePaMaskDisplaySettings(QSettings &settings, SSePa_MaskDisplaySettings &values);
