// The numeric built-ins: computed in double precision from the float argument, returned as a
// one-component number. Angles are radians.
#include "binding_internal.h"

#include <cmath>
#include <cstdlib>

namespace script::binding {

namespace {

float scalar(const BuiltinCall &call, int index) { return call.arg_slots[index].f[0]; }

T_TREE number(double x) { return value_number(to_float(x)); }

} // namespace

T_TREE bind_atan2(BuiltinCall &call) { return number(std::atan2(double(scalar(call, 0)), double(scalar(call, 1)))); }
T_TREE bind_cos(BuiltinCall &call) { return number(std::cos(double(scalar(call, 0)))); }
T_TREE bind_exp(BuiltinCall &call) { return number(std::exp(double(scalar(call, 0)))); }
T_TREE bind_int(BuiltinCall &call) { return value_number(static_cast<float>(to_i16(scalar(call, 0)))); }
T_TREE bind_log(BuiltinCall &call) { return number(std::log(double(scalar(call, 0)))); }

// The generator of 16-bit C libraries: 0..32767.
T_TREE bind_rand(BuiltinCall &) { return value_number(static_cast<float>(std::rand() % 32768)); }

T_TREE bind_sin(BuiltinCall &call) { return number(std::sin(double(scalar(call, 0)))); }
T_TREE bind_sqrt(BuiltinCall &call) { return number(std::sqrt(double(scalar(call, 0)))); }

T_TREE bind_srand(BuiltinCall &call)
{
    // The seed is the value truncated to a 16-bit integer, taken as unsigned as a 16-bit
    // library would.
    std::srand(static_cast<unsigned short>(to_i16(scalar(call, 0))));
    return value_none();
}

} // namespace script::binding
