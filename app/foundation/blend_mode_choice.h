#pragma once
// The layer blend modes as the user picks them from a combo box, grouped by separators:
// each entry's data is the number the engine's layer blend understands. The post-processing
// dock's operator pages and the selective painter's mask pages fill theirs from here.

class QComboBox;

void FillBlendModeComboBox(QComboBox *combo);
