// Bench scene for POV-Ray: the same as tori.ray. POV-Ray's torus lies about its y axis, so each
// is first turned a quarter turn about x onto the z axis that the tori of tori.ray lie about.
#version 3.7;
global_settings { assumed_gamma 1 max_trace_level 2 }
camera { perspective location <0, 3, -3> direction <0, -0.35, 1> up y right x * 4/3 angle 51.8 }
background { color rgb <0.2, 0.3, 0.5> }
light_source { <-6, 8, 2> color rgb 1 }
light_source { <6, 6, 0> color rgb 0.6 }
plane { y, -1 pigment { color rgb <0.6, 0.6, 0.5> } }
union {
  #for (I, 0, 5)
    #for (J, 0, 4)
      torus {
        0.4, 0.03 + 0.06 * mod(I + J, 3)
        rotate 90 * x
        rotate 30 * J * x
        rotate 36 * I * y
        translate <1.2 * I - 3, -0.38, 1.5 * J + 6.5>
      }
    #end
  #end
  pigment { color rgb <0.8, 0.6, 0.2> }
  finish { specular 0.8 reflection 0.5 }
}
