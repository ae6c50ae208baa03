// What the layers below the widgets parse in most units: the standard headers, Qt Core and QCoro.
#pragma once

#include "StandardHeaders.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
