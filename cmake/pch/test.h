// What every test parses: the test framework on top of the common headers.
#pragma once

#include "common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
