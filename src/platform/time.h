#pragma once
// Frame time and the global time scale of the current world.
namespace ym::Time {

float delta_time();           // scaled; the fixed step length inside FixedUpdate
float unscaled_delta_time();
float fixed_delta_time();     // default 0.02 s
void set_fixed_delta_time(float seconds);
float time_scale();
void set_time_scale(float scale);  // negative values read as 0
double time();                // scaled game seconds since start
double unscaled_time();
long frame_count();

}  // namespace ym::Time
