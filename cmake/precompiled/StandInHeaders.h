// What the stand-in backend's units parse: the standard set, its HTTP server and SQLite's wrapper.
#pragma once

#include "StandardHeaders.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <httplib.h>
