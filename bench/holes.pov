// Bench scene for POV-Ray: the same as holes.ray.
#version 3.7;
global_settings { assumed_gamma 1 max_trace_level 1 }
camera { perspective location <0, 3, -3> direction <0, -0.35, 1> up y right x * 4/3 angle 51.8 }
background { color rgb <0.2, 0.3, 0.5> }
light_source { <-6, 8, 2> color rgb 1 }
light_source { <6, 6, 0> color rgb 0.6 }
plane { y, -1 pigment { color rgb <0.6, 0.6, 0.5> } }
difference {
  sphere { 0, 1 scale <1.4, 0.65, 1> translate <0, -0.3, 8> }
  #for (K, 0, 999)
    #local Y = 1 - (2 * K + 1) / 1000;
    #local R = sqrt(1 - Y * Y);
    #local A = 2.399963 * K;
    sphere { <1.4 * R * cos(A), 0.65 * Y - 0.3, R * sin(A) + 8>, 0.05 }
  #end
  pigment { color rgb <0.85, 0.65, 0.3> }
  finish { specular 0.8 }
}
