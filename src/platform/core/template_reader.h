// SPDX-License-Identifier: MIT
#pragma once

// The template line rules live in the Qt-free file library, which the batch
// converter shares.
#include "platform/files/template_reader.h"
