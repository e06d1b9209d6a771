// Bench scene for POV-Ray: the same as csg.ray.
#version 3.7;
global_settings { assumed_gamma 1 max_trace_level 2 }
camera { perspective location <0, 3, -3> direction <0, -0.35, 1> up y right x * 4/3 angle 51.8 }
background { color rgb <0.2, 0.3, 0.5> }
light_source { <-6, 8, 2> color rgb 1 }
light_source { <6, 6, 0> color rgb 0.6 }
plane { y, -1 pigment { color rgb <0.6, 0.6, 0.5> } }
union {
  #for (I, 0, 9)
    #for (J, 0, 9)
      #local C = <0.8 * I - 3.6, -0.7, 0.8 * J + 6>;
      difference {
        intersection { box { C - 0.3, C + 0.3 } sphere { C, 0.38 } }
        sphere { C + <0.2, 0.25, -0.2>, 0.22 }
      }
    #end
  #end
  pigment { color rgb <0.3, 0.6, 0.8> }
  finish { specular 0.8 reflection 0.5 }
}
