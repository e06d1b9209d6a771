// Bench scene for POV-Ray: the same as mesh.ray.
#version 3.7;
global_settings { assumed_gamma 1 max_trace_level 2 }
camera { perspective location <0, 3, -3> direction <0, -0.35, 1> up y right x * 4/3 angle 51.8 }
background { color rgb <0.2, 0.3, 0.5> }
light_source { <-6, 8, 2> color rgb 1 }
light_source { <6, 6, 0> color rgb 0.6 }
plane { y, -1 pigment { color rgb <0.6, 0.6, 0.5> } }
#macro Height(X, Z) (0.2 * sin(2 * X) * cos(1.5 * Z) - 0.5) #end
mesh {
  #for (I, 0, 99)
    #for (J, 0, 99)
      #local X0 = 0.08 * I - 4; #local X1 = X0 + 0.08;
      #local Z0 = 0.08 * J + 6; #local Z1 = Z0 + 0.08;
      triangle { <X0, Height(X0, Z0), Z0>, <X1, Height(X1, Z0), Z0>, <X1, Height(X1, Z1), Z1> }
      triangle { <X0, Height(X0, Z0), Z0>, <X1, Height(X1, Z1), Z1>, <X0, Height(X0, Z1), Z1> }
    #end
  #end
  pigment { color rgb <0.7, 0.5, 0.8> }
  finish { specular 0.8 reflection 0.5 }
}
