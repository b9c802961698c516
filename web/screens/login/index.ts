// The login screens, loaded on first use.
export { hasScreen, makeScreen } from './make-screen';
export { mountLoginScreen } from './mount-login-screen';
