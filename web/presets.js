// The player's animations by name, as the Animation list offers them; "Your own" is any other sweep.
export const presets = {
  turn: {name: 'horizontal', from: '1', to: '360', step: '1', fps: '12'},
  cut: {name: 'coordinate', from: '0', to: '255', step: '1', fps: '25', axis: 'blue'},
};

// The preset the player's boxes are, or 'own'.
export function presetOf(boxes) {
  const match = Object.entries(presets).find(([, preset]) =>
    Object.keys(boxes).every((key) => boxes[key] === preset[key]),
  );
  return match ? match[0] : 'own';
}
