// A blurred render target: a 9 x 9 Gaussian over a square of "u_blur_off".xy (the blur
// radius as a fraction of the texture) on each side of the pixel.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D g_Tex0;
uniform float g_Alpha;
uniform vec4 u_blur_off;
uniform vec4 u_blurInfo;
varying vec2 v_texcoord;
varying vec4 v_color;

// exp(-(i / 4)^2 * 2) for i = 0..4.
float weight(int i) {
    if (i == 0) return 1.0;
    if (i == 1) return 0.8825;
    if (i == 2) return 0.6065;
    if (i == 3) return 0.3247;
    return 0.1353;
}

void main() {
    vec2 stride = u_blur_off.xy / 4.0;
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int y = -4; y <= 4; ++y) {
        for (int x = -4; x <= 4; ++x) {
            float w = weight(x < 0 ? -x : x) * weight(y < 0 ? -y : y);
            sum += texture2D(g_Tex0, v_texcoord + vec2(float(x), float(y)) * stride) * w;
            total += w;
        }
    }
    vec4 c = sum / total * g_Alpha;
#ifdef TRANSPARENT_MODE
    c.rgb = min(c.rgb, vec3(c.a));
#endif
    gl_FragColor = c;
}
