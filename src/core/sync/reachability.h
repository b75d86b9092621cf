#pragma once

// Whether the server answers at all, asked with the lightest request the API has.

#include "core/api/api_client.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace ovra {

// Sends GET "/config" without device or register headers and tells whether any answer came back: a refusal or a
// server error counts as an answer, only a request that got none (no connection, time-out, connection closed)
// gives false. Never raises.
QCoro::Task<bool> serverAnswers(std::shared_ptr<ApiClient> client);

}  // namespace ovra
