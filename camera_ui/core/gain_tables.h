// The analog-gain tables: per model group, the driver's gain register for
// each slider index (1, 2, 3 ...). The gain slider moves by index; the driver
// takes registers.
#pragma once

namespace camera_ui {

// The highest slider index of the model's table, 0 for a model without one.
int GainTopIndex(int type);

// The index of the first table entry whose register is at least reg (the top
// index when every register is smaller); 1 for a model without a table.
int GainToSliderIndex(int type, int reg);

// The register of the entry with that index; 0 when there is no such entry or
// the model has no table.
int SliderIndexToGain(int type, int index);

}  // namespace camera_ui
