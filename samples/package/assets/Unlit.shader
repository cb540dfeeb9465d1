Shader "Unlit/Color" { }
