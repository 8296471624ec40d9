// A render target with a glow: the Gaussian-blurred alpha of the target, moved by
// "u_blur_off".zw and coloured "u_color" (r, g, b, strength), lies under the target's
// own pixels. "u_blur_off".xy is the blur radius as a fraction of the texture.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D g_Tex0;
uniform float g_Alpha;
uniform vec4 u_color;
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
    vec2 at = v_texcoord - u_blur_off.zw;
    float sum = 0.0;
    float total = 0.0;
    for (int y = -4; y <= 4; ++y) {
        for (int x = -4; x <= 4; ++x) {
            float w = weight(x < 0 ? -x : x) * weight(y < 0 ? -y : y);
            sum += texture2D(g_Tex0, at + vec2(float(x), float(y)) * stride).a * w;
            total += w;
        }
    }
    float glow = clamp(sum / total * u_color.a, 0.0, 1.0);
    vec4 own = texture2D(g_Tex0, v_texcoord);
    vec4 c = (own + vec4(u_color.rgb * glow, glow) * (1.0 - own.a)) * g_Alpha;
#ifdef TRANSPARENT_MODE
    c.rgb = min(c.rgb, vec3(c.a));
#endif
    gl_FragColor = c;
}
