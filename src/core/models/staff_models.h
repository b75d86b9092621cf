#pragma once

// The records of staff, roster, pairing, staff pay and appointments.

#include "core/models/appointment.h"
#include "core/models/staff.h"
#include "core/models/staff_report.h"
