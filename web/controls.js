// The page's controls by their ids, and the one mapping between the control panel's ids, the names the
// address gives the parameters (?axis=red&coordinate=128&horizontal=30&vertical=20) and the names the
// code and the worker's messages use, which are the same words as the renderer's.

export const control = (id) => document.getElementById(id);

// Each parameter: its edit box on the control panel, its slider in the Explore section and the output
// beside that slider.
export const parameters = {
  horizontal: {edit: control('EditAlfa'), slider: control('SlideAlfa'), output: control('SlideAlfaValue')},
  vertical: {edit: control('EditBeta'), slider: control('SlideBeta'), output: control('SlideBetaValue')},
  coordinate: {edit: control('EditCoor'), slider: control('SlideCoor'), output: control('SlideCoorValue')},
};

// The axis the cut is perpendicular to, by its radio button.
export const axisButtons = {red: control('RedButton'), green: control('GreenButton'), blue: control('BlueButton')};

// The view the boxes describe, by the address's names.
export function currentView() {
  return {
    axis: Object.keys(axisButtons).find((axis) => axisButtons[axis].checked) || 'red',
    coordinate: parameters.coordinate.edit.value,
    horizontal: parameters.horizontal.edit.value,
    vertical: parameters.vertical.edit.value,
  };
}

// The three texts and the radio buttons' states, as the engine takes them.
export function panelTexts() {
  const {red, green, blue} = axisButtons;
  return {
    horizontal: parameters.horizontal.edit.value,
    vertical: parameters.vertical.edit.value,
    coordinate: parameters.coordinate.edit.value,
    red: red.checked,
    green: green.checked,
    blue: blue.checked,
  };
}
