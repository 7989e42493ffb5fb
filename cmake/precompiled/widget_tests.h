// The widget tests' most common headers, compiled once per test program.
#include "widgets.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
