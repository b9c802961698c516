// The limits on a set's variables, shared by Lua's writes and the panel's, and the one way to store
// a variable so that any valid name, "__proto__" too, is an ordinary own member.
import { MAX_VARIABLES_TOTAL, MAX_VARIABLE_LENGTH, MAX_VARIABLE_NAME_LENGTH, VARIABLE_NAME } from './items';

export const VARIABLE_NAME_TEXT = 'Variable names use letters, digits and _, and start with a letter.';

export function isVariableName(name: string): boolean {
  return VARIABLE_NAME.test(name);
}

/** Why the set cannot keep this value under this name, or null when it can. */
export function variableTooBig(variables: Record<string, string>, name: string, value: string): string | null {
  let others = 0;
  for (const [key, text] of Object.entries(variables)) if (key !== name) others += key.length + text.length;
  if (name.length > MAX_VARIABLE_NAME_LENGTH) {
    return `The variable name "${name.slice(0, 40)}" is too long to keep (a name can be up to ${MAX_VARIABLE_NAME_LENGTH} characters).`;
  }
  if (value.length > MAX_VARIABLE_LENGTH || others + value.length > MAX_VARIABLES_TOTAL) {
    return `The variable "${name.slice(0, 40)}" is too big to keep (a value can be up to 64 KB, all together 512 KB).`;
  }
  return null;
}

/** Sets an own member, even for a name that plain assignment would hand to the prototype. */
export function storeVariable(variables: Record<string, string>, name: string, value: string): void {
  Object.defineProperty(variables, name, { value, enumerable: true, writable: true, configurable: true });
}
