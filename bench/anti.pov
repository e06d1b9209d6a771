// Bench scene for POV-Ray: the same as anti.ray; bench/run renders it with +AM1 +A0.0 +R4, 4 x 4
// samples in every pixel.
#version 3.7;
global_settings { assumed_gamma 1 max_trace_level 2 }
camera { perspective location <0, 3, -3> direction <0, -0.35, 1> up y right x * 4/3 angle 51.8 }
background { color rgb <0.2, 0.3, 0.5> }
light_source { <-6, 8, 2> color rgb 1 }
light_source { <6, 6, 0> color rgb 0.6 }
plane { y, -1 pigment { color rgb <0.6, 0.6, 0.5> } }
union {
  #for (I, 0, 7)
    #for (J, 0, 7)
      sphere { <I - 3.5, -0.6, J + 6>, 0.4 }
    #end
  #end
  pigment { color rgb <0.8, 0.3, 0.2> }
  finish { specular 0.8 reflection 0.5 }
}
