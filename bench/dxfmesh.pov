// Bench scene for POV-Ray: the same as dxfmesh.ray; make_dxfmesh.py writes the sheet, dxfmesh.inc.
#version 3.7;
global_settings { assumed_gamma 1 max_trace_level 2 }
camera { perspective location <0, 3, -3> direction <0, -0.35, 1> up y right x * 4/3 angle 51.8 }
background { color rgb <0.2, 0.3, 0.5> }
light_source { <-6, 8, 2> color rgb 1 }
light_source { <6, 6, 0> color rgb 0.6 }
plane { y, -1 pigment { color rgb <0.6, 0.6, 0.5> } }
#include "dxfmesh.inc"
