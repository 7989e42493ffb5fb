#pragma once
// The two docks as the document model reads them (IHDROperatorSettings): the HDR method,
// its parameters and the compression from the HDR operator dock, the weight preset from
// the exposure dock. Each dock enters itself at construction and leaves at destruction;
// the settings are registered with the model while either dock exists, and what a
// missing dock would answer is its start state.

class HDRExposureDockWidget;
class HDROperatorDockWidget;

void RegisterExposureDockSettings(const HDRExposureDockWidget *dock);
void RegisterOperatorDockSettings(const HDROperatorDockWidget *dock);
