#pragma once
// The content sets of the RAW adjustment module: which items have a control, which of
// them are active for the current image, and which values and groups they stand for.
// Each set keeps its ids in order of first insertion and never holds an id twice. The
// settings writer stores only the active values; the panel and the category selector
// show only what is active.

#include <QList>

extern QList<int> g_vecAvailableItems;
extern QList<int> g_vecActiveItems;
extern QList<int> g_vecAvailableFloatValues;
extern QList<int> g_vecActiveFloatValues;
extern QList<int> g_vecAvailableBoolValues;
extern QList<int> g_vecActiveBoolValues;
extern QList<int> g_vecAvailableGroups;
extern QList<int> g_vecActiveGroups;

// Each appends the id unless the set holds it already.
void AddAvailableItem(int item);
void AddActiveItem(int item);
void AddAvailableFloatValue(int value);
void AddActiveFloatValue(int value);
void AddAvailableBoolValue(int value);
void AddActiveBoolValue(int value);
void AddAvailableGroup(int group);
void AddActiveGroup(int group);
