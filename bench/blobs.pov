// Bench scene for POV-Ray: the same as blobs.ray.
#version 3.7;
global_settings { assumed_gamma 1 max_trace_level 2 }
camera { perspective location <0, 3, -3> direction <0, -0.35, 1> up y right x * 4/3 angle 51.8 }
background { color rgb <0.2, 0.3, 0.5> }
light_source { <-6, 8, 2> color rgb 1 }
light_source { <6, 6, 0> color rgb 0.6 }
plane { y, -1 pigment { color rgb <0.6, 0.6, 0.5> } }
// Each blob has a pigment of its own, so each takes the finish itself.
#declare Shine = finish { specular 0.8 reflection 0.5 }
union {
  blob {
    threshold 1
    #for (K, 0, 11)
      #local A = 0.5235988 * K;
      sphere { <1.2 * cos(A) - 2, -0.6, 1.2 * sin(A) + 7.5>, 0.65, strength 1.8 }
    #end
    pigment { color rgb <0.8, 0.3, 0.2> }
    finish { Shine }
  }
  blob {
    threshold 1
    #for (K, 0, 12)
      sphere { <0.25 * K + 0.4, -0.5, 0.6 * sin(0.9 * K) + 7.2>, 0.7, strength 1.4 + mod(K, 2) }
    #end
    pigment { color rgb <0.3, 0.6, 0.8> }
    finish { Shine }
  }
  blob {
    threshold 1
    #for (K, 0, 11)
      #local A = 0.7 * K;
      sphere { <0.45 * cos(A) - 1.2, 0.22 * K - 0.75, 0.45 * sin(A) + 10.5>, 0.9, strength 16/9 }
    #end
    pigment { color rgb <0.4, 0.7, 0.3> }
    finish { Shine }
  }
  blob {
    threshold 1
    #for (I, 0, 3)
      #for (J, 0, 2)
        sphere { <0.55 * I + 1.2, 0.15 * sin(1.7 * I + 2.3 * J) - 0.75, 0.55 * J + 10>, 0.75, strength 1.6 }
      #end
    #end
    sphere { <2.0, -0.25, 10.55>, 0.9, strength 2.5 }
    pigment { color rgb <0.7, 0.5, 0.8> }
    finish { Shine }
  }
}
