#pragma once

// Where sign-in stands, by name only: what the router, the gate and screens that follow the sign-in cell need,
// without the controller behind it.

namespace ovra {

// Loading while the stored pairing is read; unpaired until a pairing; roster while nobody is signed in; shift
// while a staff member is.
enum class AuthPhase { loading, unpaired, roster, shift };

// Why the last forced change happened; the roster page shows it and clears it.
enum class AuthNotice { sessionExpired, idleTimeout, employeeInactive, deviceRevoked, registerDisabled };

}  // namespace ovra
