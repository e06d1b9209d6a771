// Bench scene for POV-Ray: the same as softshadow.ray, the panel an area_light of 4 x 4 samples
// over the same 3 x 3 square, neither jittered nor adaptive.
#version 3.7;
global_settings { assumed_gamma 1 max_trace_level 1 }
camera { perspective location <0, 3, -3> direction <0, -0.35, 1> up y right x * 4/3 angle 51.8 }
background { color rgb <0.2, 0.3, 0.5> }
light_source {
  <-2, 5, 5.5> color rgb 1
  area_light <3, 0, 0>, <0, 0, 3>, 4, 4
}
#declare Plastic = finish { ambient 0.1 diffuse 0.8 specular 0.4 roughness 0.02 }
sphere { <-1.3, 0, 8.5>, 1 pigment { color rgb <0.9, 0.35, 0.25> } finish { Plastic } }
cylinder { <1.6, -1, 8.8>, <1.6, 1.6, 8.8>, 0.4 pigment { color rgb <0.3, 0.55, 0.9> } finish { Plastic } }
box { <-0.2, -1, 6>, <0.8, -0.2, 7> pigment { color rgb <0.95, 0.8, 0.3> } finish { Plastic } }
disc { <0, -1, 8>, y, 6 pigment { color rgb <0.6, 0.6, 0.5> } finish { ambient 0.1 diffuse 1 } }
