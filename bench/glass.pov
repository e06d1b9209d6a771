// Bench scene for POV-Ray: the same as glass.ray.
#version 3.7;
global_settings { assumed_gamma 1 max_trace_level 5 adc_bailout 0 }
camera { perspective location <0, 3, -3> direction <0, -0.35, 1> up y right x * 4/3 angle 51.8 }
background { color rgb <0.2, 0.3, 0.5> }
light_source { <-6, 8, 2> color rgb 1 }
light_source { <6, 6, 0> color rgb 0.6 }
plane {
  y, -1
  pigment { checker color rgb <0.8, 0.8, 0.7> color rgb <0.25, 0.3, 0.45> }
}
union {
  #for (I, 0, 4)
    #for (J, 0, 4)
      #if (mod(I + J, 2) = 0)
        sphere { <1.3 * I - 2.6, -0.5, 1.3 * J + 6.5>, 0.5 }
      #end
    #end
  #end
  pigment { color rgbt <1, 1, 1, 0.9> }
  finish { ambient 0 diffuse 0.1 specular 1 roughness 0.001 reflection 0.1 }
  interior { ior 1.5 }
}
union {
  #for (I, 0, 4)
    #for (J, 0, 4)
      #if (mod(I + J, 2) = 1)
        sphere { <1.3 * I - 2.6, -0.5, 1.3 * J + 6.5>, 0.5 }
      #end
    #end
  #end
  pigment { color rgb <0.9, 0.9, 0.95> }
  finish { ambient 0.1 diffuse 0 specular 1 roughness 0.001 reflection { 0.9 metallic } }
}
