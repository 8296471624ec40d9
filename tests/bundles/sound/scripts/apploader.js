// The start script of the sound bundle: a sound effect, then a piece of music, both
// loaded from the URLs an eval line hands over (playBoth), each played to its end. Every
// notice is printed as "sound bundle: NAME EVENT".
function watch(name, audio, onEnded) {
    ['canplaythrough', 'ended', 'error'].forEach(function (type) {
        audio.addEventListener(type, function (code) {
            print('sound bundle: ' + name + ' ' + type + (code !== undefined ? ' ' + code : ''));
            if (type === 'ended' && onEnded) onEnded();
        });
    });
    return audio;
}

// The music starts once the sound effect has ended, so the two are heard one after the
// other. Both objects stay reachable from window while they play.
window.playBoth = function (effectUrl, musicUrl) {
    window.music = watch('music', new BrennAudio());
    window.effect = watch('effect', new BrennAudio(), function () {
        music.src = musicUrl;
        music.play();
    });
    effect.src = effectUrl;
    effect.play();
};
