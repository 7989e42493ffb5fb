#include "raw/raw_module_content.h"

QList<int> g_vecAvailableItems;
QList<int> g_vecActiveItems;
QList<int> g_vecAvailableFloatValues;
QList<int> g_vecActiveFloatValues;
QList<int> g_vecAvailableBoolValues;
QList<int> g_vecActiveBoolValues;
QList<int> g_vecAvailableGroups;
QList<int> g_vecActiveGroups;

namespace
{

void rawContentAddOnce(QList<int> &set, int id)
{
    // Newly added ids are the likeliest repeats, so the search runs from the end.
    for (qsizetype i = set.size() - 1; i >= 0; --i)
        if (set[i] == id)
            return;
    set.append(id);
}

} // namespace

void AddAvailableItem(int item)
{
    rawContentAddOnce(g_vecAvailableItems, item);
}

void AddActiveItem(int item)
{
    rawContentAddOnce(g_vecActiveItems, item);
}

void AddAvailableFloatValue(int value)
{
    rawContentAddOnce(g_vecAvailableFloatValues, value);
}

void AddActiveFloatValue(int value)
{
    rawContentAddOnce(g_vecActiveFloatValues, value);
}

void AddAvailableBoolValue(int value)
{
    rawContentAddOnce(g_vecAvailableBoolValues, value);
}

void AddActiveBoolValue(int value)
{
    rawContentAddOnce(g_vecActiveBoolValues, value);
}

void AddAvailableGroup(int group)
{
    rawContentAddOnce(g_vecAvailableGroups, group);
}

void AddActiveGroup(int group)
{
    rawContentAddOnce(g_vecActiveGroups, group);
}
