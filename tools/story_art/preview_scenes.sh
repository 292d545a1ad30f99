#!/bin/bash
# Composes one frame of each story scene from the made pictures, placed as the story
# places them, so the layout can be looked at without running the game.
#   preview_scenes.sh <game folder> <width> <height> <output folder>
set -e
G=$1; W=$2; H=$3; OUT=$4
mkdir -p "$OUT"
size() { identify -format '%w %h\n' "$G/$1[0]"; }
M='#FF0080'
ops=()
clear_ops() { ops=(); }
# Picture at (x, y), with or without a key colour.
put() { local f=$1 x=$2 y=$3 key=$4
  [ -f "$G/$f" ] || { echo "missing $f" >&2; return; }
  if [ -n "$key" ]; then ops+=( \( "$G/$f[0]" -transparent "$key" \) ); else ops+=( \( "$G/$f[0]" \) ); fi
  ops+=( -geometry "$(printf '%+d%+d' "$x" "$y")" -composite ); }
centred() { read -r tw th < <(size "$1"); put "$1" $(( (W - tw) / 2 )) $(( (H - th) / 2 )); }
oncaption() { read -r tw th < <(size "$1"); put "$1" $(( (W - tw) / 2 )) $(( H / 2 + 140 - th )); }
keyed() { put "$1" "$2" "$3" "$4"; }
tw_of() { size "$1" | cut -d' ' -f1; }
th_of() { size "$1" | cut -d' ' -f2; }
cabin() { centred inorvanto.gif; FLOOR=$(( (H + $(th_of inorvanto.gif)) / 2 )); }
save() { convert -size ${W}x${H} xc:black "${ops[@]}" -fill white -font Lato-Black -pointsize 20 \
  -gravity north -annotate +0+$(( H / 2 + 140 )) "$2" "$OUT/$1.png"; clear_ops; }
x0=$(( (W - 369) / 2 ))
b=$(( H / 2 + 136 ))

centred palace.gif; save s03 "It was a cool summer night."
centred toothbrush.gif; keyed hand.gif $(( x0 + 109 + 7 )) $(( b - $(th_of hand.gif) )) $M; save s04 "The princess was brushing her teeth."
centred bed.gif; keyed side.gif $(( x0 + 200 - 90 )) $(( b - $(th_of side.gif) )) $M; save s05 "It seemed to be just a normal night."
centred king.gif; save s06 "But when the king wanted to wake his daughter..."
centred bed.gif; keyed king.gif $(( x0 + 125 )) $(( b - $(th_of king.gif) )) '#004080'; save s07 "... she had disappeared."
centred palace.gif; keyed UFO.gif $(( x0 + 20 )) $(( H / 2 - 150 )) $M; save s08 "Later it turned out that a UFO had been seen"
cp "$OUT/s08.png" /dev/null
centred palace.gif; keyed UFO.gif $(( x0 + 20 )) $(( H / 2 - 150 )) $M
keyed magazine.gif $(( (W - $(tw_of magazine.gif)) / 2 )) $(( (H - $(th_of magazine.gif)) / 2 )) '#008000'; save s09 "Had the princess been abducted?"
oncaption thoughts.gif; save s10 "Now two guys thought exactly the same."
centred space.gif; keyed UFO.gif $(( (W - $(tw_of UFO.gif)) / 2 )) $(( (H - $(th_of UFO.gif)) / 2 )) $M; save s11 "Meanwhile, many thousands of miles away..."
oncaption sit1.gif; keyed alienback.gif $(( (W - $(tw_of sit1.gif)) / 2 + 128 )) $(( H / 2 + 140 - $(th_of alienback.gif) )) '#585858'; save s15 "Who are you?"
oncaption sit2.gif; save s14 "Welcome, Earthling."
for d in 0 1; do
  v=orvanto4.gif; [ $d = 1 ] && v=orvanto2.gif; e=$(( 1 - d ))
  centred space.gif; keyed $v $(( (W - $(tw_of $v)) / 2 )) $(( (H - $(th_of $v)) / 2 )) black; save s24_$d ""
  cabin; keyed ${d}thinks.gif $(( W / 2 )) $(( FLOOR - $(th_of ${d}thinks.gif) )) $M; save s25_$d "Hmm... I'm getting hungry."
  cabin; keyed big_mac$d.gif $(( W / 2 - 40 )) $(( FLOOR - $(th_of big_mac$d.gif) )) $M; save s27_$d "Ah, whatever... I'm not an astronaut."
  t5=$(tw_of orvanto5.gif)
  centred space.gif; keyed $v $(( (W - $(tw_of $v)) / 2 )) $(( (H - $(th_of $v)) / 2 )) black
  keyed orvanto5.gif $(( W / 2 - t5 )) $(( (H - $(th_of orvanto5.gif)) / 2 )) black; save s28_$d ""
  centred space.gif; keyed $v $(( (W - $(tw_of $v)) / 2 - 165 )) $(( H / 2 - $(th_of $v) )) black
  keyed orvanto5.gif $(( (W - t5) / 2 + 165 )) $(( H / 2 + 2 )) black; save s34_$d "Bye!"
  centred space.gif; keyed planet.gif $(( W / 2 - 230 )) $(( H / 2 + 130 - $(th_of planet.gif) )) white
  keyed UFO.gif $(( W / 2 - 224 )) $(( H / 2 + 115 - $(th_of UFO.gif) )) $M
  keyed $v $(( W / 2 - 40 )) $(( H / 2 + 100 )) black; save s45_$d "Look, a UFO has landed there."
  centred space.gif; keyed alienside.gif $(( W / 2 - 200 )) $(( H / 2 + 130 - $(th_of alienside.gif) )) $M
  keyed ${d}thinks.gif $(( W / 2 + 200 - $(tw_of ${d}thinks.gif) )) $(( H / 2 + 130 - $(th_of ${d}thinks.gif) )) $M; save s46_$d "Hi Earthling. Do you perhaps have gasoline?"
  centred space.gif; keyed brave$d.gif $(( (W - $(tw_of brave$d.gif)) / 2 )) $(( H / 2 + 130 - $(th_of brave$d.gif) )) $M; save s49_$d "I've come to save her!"
  for f in 0 1; do
    s="shoot$(( d + 1 )) $f.gif"
    centred space.gif; keyed "$s" $(( (W - $(tw_of "$s")) / 2 )) $(( H / 2 + 130 - $(th_of "$s") )) $M; save s53_${d}_$f "Oh... Brave me!"
  done
  centred space.gif; keyed dead.gif $(( W / 2 - 220 )) $(( H / 2 + 130 - $(th_of dead.gif) )) $M
  keyed brave$d.gif $(( W / 2 )) $(( H / 2 + 130 - $(th_of brave$d.gif) )) $M; save s54_$d "I'll look inside the UFO."
  centred "excited $d.gif"; save s56_$d "You bet!"
  centred ${d}in.gif; save s65_$d "If I don't, I can't see..."
  centred ${e}in.gif; save s66_$d "That's right."
  cabin; keyed brave$d.gif $(( W / 2 )) $(( FLOOR - $(th_of brave$d.gif) )) $M; save s63_$d "I'm not complaining!"
done
cabin; keyed feet.gif $(( W / 2 )) $(( FLOOR - $(th_of feet.gif) )) white; save s29 "Ouch! What happened?"
centred loser.gif; save s30 "Hello... Contact? This is Vovad speaking."
centred space.gif; keyed orvanto4.gif $(( (W - $(tw_of orvanto4.gif)) / 2 )) $(( (H - $(th_of orvanto4.gif)) / 2 )) black
keyed orvanto2.gif $(( W / 2 + 40 )) $(( (H + $(th_of orvanto2.gif)) / 2 )) black; save s35 ""
centred pow.gif; save s51 "Hmm... Isn't that a little TOO cheap?"
centred gun.gif; save s52 "That's better!"
centred sit1.gif; save s55 "Hi pretty guy."
centred head.gif; save s57 "I feel a little uncomfortable in my nightwear."
centred bikini.gif; save s58 "You can wear this!"
oncaption hip.gif; save s62 "Yes, it's quite revealing for a princess"
centred space.gif
# The second hero's small vehicle icon is made elsewhere; leave it out when it is not there yet.
[ -f "$G/orvanto1.gif" ] && keyed orvanto1.gif $(( W / 2 + 60 )) $(( (H - $(th_of orvanto1.gif)) / 2 )) black
keyed Earth.gif $(( W / 2 - $(tw_of Earth.gif) - 80 )) $(( (H - $(th_of Earth.gif)) / 2 )) $M; save s69 ""
own=$(convert "$G/excited 1.gif[0]" -format '%[pixel:p{0,0}]' info:)
cabin; keyed "excited 1.gif" $(( W / 2 )) $(( FLOOR - $(th_of "excited 1.gif") )) "$own"; save s73 "Life is great!!!"
centred space.gif; keyed Earth.gif $(( W / 2 - $(tw_of Earth.gif) - 80 )) $(( (H - $(th_of Earth.gif)) / 2 )) $M
keyed orvanto4.gif $(( W / 2 + 60 - 150 )) $(( (H - $(th_of orvanto4.gif)) / 2 )) black; save s76 ""
centred palace.gif; keyed end2.dat $(( (W - $(tw_of end2.dat)) / 2 )) $(( (H - $(th_of end2.dat)) / 2 )) $M; save s78 "We will live together in the palace"
centred hb.gif; save s79 "But first... The wedding night!"
