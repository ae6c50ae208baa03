// What the test programs parse in nearly every unit: the widget set, GoogleTest and the files and
// event loops the tests wait in.
#pragma once

#include "WidgetHeaders.h"

#include <QEventLoop>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
