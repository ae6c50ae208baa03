// What the view layers parse in most units: the core set and the common widgets.
#pragma once

#include "CoreHeaders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
