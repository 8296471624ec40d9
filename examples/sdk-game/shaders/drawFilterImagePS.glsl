// A textured quad through a colour filter (r, g, b, a): the filter's a takes the colour
// that far towards its grey, then r, g and b tint it. The material passes the filter as
// "g_Filter" = (1, 1 - a, a / 3, 0) and "g_TexRange" = (r, g, b, 0). Working on
// premultiplied colour keeps it premultiplied, since every step is linear in it.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D g_Tex0;
uniform float g_Alpha;
uniform vec4 g_Filter;
uniform vec4 g_TexRange;
varying vec2 v_texcoord;
varying vec4 v_color;

void main() {
    vec4 t = texture2D(g_Tex0, v_texcoord);
    float grey = dot(t.rgb, vec3(g_Filter.z));
    vec3 rgb = (t.rgb * g_Filter.y + vec3(grey)) * g_TexRange.rgb;
    vec4 c = vec4(rgb, t.a) * g_Alpha;
#ifdef TRANSPARENT_MODE
    c.rgb = min(c.rgb, vec3(c.a));
#endif
    gl_FragColor = c;
}
