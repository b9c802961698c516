// The scene kit's entry: the constructors the scene table names.
export { SCENE_CTORS } from './catalogue';
