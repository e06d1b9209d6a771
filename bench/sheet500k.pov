// Bench scene for POV-Ray: the same as sheet500k.ray; make_sheet500k.py writes the sheet, sheet500k.inc.
#version 3.7;
global_settings { assumed_gamma 1 max_trace_level 2 }
camera { perspective location <0, 3, -3> direction <0, -0.35, 1> up y right x * 4/3 angle 51.8 }
background { color rgb <0.2, 0.3, 0.5> }
light_source { <-6, 8, 2> color rgb 1 }
light_source { <6, 6, 0> color rgb 0.6 }
plane { y, -1 pigment { color rgb <0.6, 0.6, 0.5> } }
#include "sheet500k.inc"
