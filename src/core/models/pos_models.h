#pragma once

// The shared records of sales, start-up data, settings, shifts, reports and the catalog.

#include "core/models/bootstrap.h"
#include "core/models/catalog.h"
#include "core/models/sale.h"
#include "core/models/shift.h"
