// Bench scene for POV-Ray: the same as csg1024.ray.
#version 3.7;
global_settings { assumed_gamma 1 max_trace_level 2 }
camera { perspective location <0, 3, -3> direction <0, -0.35, 1> up y right x * 4/3 angle 51.8 }
background { color rgb <0.2, 0.3, 0.5> }
light_source { <-6, 8, 2> color rgb 1 }
light_source { <6, 6, 0> color rgb 0.6 }
plane { y, -1 pigment { color rgb <0.6, 0.6, 0.5> } }
union {
  #for (I, 0, 31)
    #for (J, 0, 31)
      #local C = <0.25 * I - 3.875, -0.9 + 0.3 * mod(I + J, 2), 0.25 * J + 6>;
      difference {
        intersection { box { C - 0.1, C + 0.1 } sphere { C, 0.125 } }
        sphere { C + <0.065, 0.08, -0.065>, 0.07 }
      }
    #end
  #end
  pigment { color rgb <0.3, 0.6, 0.8> }
  finish { specular 0.8 reflection 0.5 }
}
